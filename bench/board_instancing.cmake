# Board instancing: one frame drawing 5,000 board renderers of 20 meshes as
# instanced draws beside the same renderers drawing themselves one by one.
zu_add_bench(board_instancing_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_instancing_bench.cpp LIBS zu_scene)
