# Web requests against the loopback content server, beside the curl tool, and
# the same files as a patch through the patch manager.
zu_add_bench(web_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_bench.cpp
  LIBS zu_engine zu_launch zu_content zu_launch_fixture zu_test_fixtures)
