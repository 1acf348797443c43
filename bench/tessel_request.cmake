# The log-service request pipeline's round trips against the loopback stub,
# beside plain libcurl POSTs of the same body.
find_package(CURL REQUIRED)
zu_add_bench(tessel_request_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tessel_request_bench.cpp
  LIBS zu_tessel zu_log_service_stub CURL::libcurl)
