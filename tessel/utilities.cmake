# The kit's utilities: lazy values, singletons, time-limited values, time and
# server time, hashing and small helpers, and the native bridge; included at
# the end of tessel/CMakeLists.txt.
target_sources(zu_tessel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/string_builder_extensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tessel_core_native.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_file_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_lazy_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_native_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_singleton.cpp
)

foreach(utils_test IN ITEMS tessel_utilities tessel_time_utils tessel_native)
  zu_add_test(${utils_test}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${utils_test}_test.cpp
    LIBS zu_tessel zu_test_fixtures)
endforeach()
