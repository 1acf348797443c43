# The request pipeline to the log service and the encoding of its bodies;
# included at the end of tessel/CMakeLists.txt.
target_sources(zu_tessel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tessel_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_proto_utils.cpp
)

# The pipeline against the log-service stub.
zu_add_test(tessel_request_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tessel_request_test.cpp
  LIBS zu_tessel zu_log_service_stub)
