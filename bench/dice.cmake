# Dice rolls: one RollDice of two dice (to rest, and to the 500-step cut-off)
# beside stepping the same Bullet world directly for as many steps.
zu_add_bench(dice_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dice_bench.cpp LIBS zu_scene)
