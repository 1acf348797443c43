# The client-log path: lines from the engine console through the log receiver
# and the file writer into scrambled files, beside a plain buffered write of
# the same bytes.
zu_add_bench(logger_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/logger_bench.cpp
  LIBS zu_tessel_logger zu_test_fixtures)
