# The framework's utilities, thread hand-off, build settings, device
# identity and the native facade; included at the end of core/CMakeLists.txt.
find_package(OpenSSL REQUIRED)

target_sources(zu_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/aes_cbc_cipher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/android_native_utility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coroutine_proxy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_loom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_android_jni_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_utility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_crypto_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_file_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_native_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_string_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_system_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_time_utils.cpp
)
target_link_libraries(zu_core PUBLIC OpenSSL::Crypto)

foreach(utils_test IN ITEMS aes_cbc_cipher game_settings thread_loom utilities_lua_api zu_crypto_utils zu_file_utils
    zu_string_utils zu_time_utils)
  zu_add_test(${utils_test}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${utils_test}_test.cpp
    LIBS zu_core zu_test_fixtures)
endforeach()
zu_add_test(native_utility_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/native_utility_test.cpp
  LIBS zu_core zu_test_fixtures zu_lua_fixture)
