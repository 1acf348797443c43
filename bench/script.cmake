# Script host: cross-thread events into one frame's delivery, and the guarded
# call helper beside a direct call through the binding.
zu_add_bench(script_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_bench.cpp LIBS zu_script)
