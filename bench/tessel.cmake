# The kit's logger: a filtered and a written line (to a null output), beside
# fmt formatting the same line.
find_package(fmt REQUIRED)
zu_add_bench(tessel_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tessel_bench.cpp LIBS zu_tessel fmt::fmt)
