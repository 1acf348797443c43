# The device description and identity and the session worker's login and
# pull; included at the end of tessel/CMakeLists.txt (the worker's source is
# in the library's own list).
target_sources(zu_tessel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/zu_device_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_device_info_identity.cpp
)

# Against the log-service stub on the virtual clock.
foreach(session_test IN ITEMS tessel_device_info tessel_session)
  zu_add_test(${session_test}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${session_test}_test.cpp
    LIBS zu_tessel zu_log_service_stub)
endforeach()
