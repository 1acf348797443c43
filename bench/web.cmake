# Web requests against the loopback content server, beside the curl tool.
zu_add_bench(web_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_bench.cpp
  LIBS zu_engine zu_test_fixtures)
