# The tween library: one frame of 10,000 float tweens beside a plain loop of
# the same eases and setters.
zu_add_bench(tween_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tween_bench.cpp LIBS zu_tween)
