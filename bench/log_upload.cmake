# The log viewer's upload text and form body of 10,000 entries beside a plain
# loop appending the same pieces and libcurl's own escaping of the same text.
zu_add_bench(log_upload_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/log_upload_bench.cpp
  LIBS zu_services)
