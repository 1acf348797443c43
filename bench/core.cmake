# The logger's cost per line: filtered and written (to a null output).
zu_add_bench(core_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp LIBS zu_core)
