# The framework utilities: AES-CBC and MD5, and ThreadLoom's per-frame run.
zu_add_bench(utilities_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/utilities_bench.cpp LIBS zu_core)
