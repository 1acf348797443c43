# The task library: continuations, frame waits, the main-thread queue and the
# asynchronous lock.
zu_add_bench(tasks_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tasks_bench.cpp LIBS zu_tasks)
