# Web requests (libcurl on one worker thread), texture decoding and PNG/JPEG
# encoding (stb) and the
# bundle download cache.
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZU_STB REQUIRED IMPORTED_TARGET stb)

target_sources(zu_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/web_url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curl_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_encoding.cpp
)
# libcurl is public: engine/curl_worker.h hands its handles to the layers above.
target_link_libraries(zu_engine PUBLIC CURL::libcurl PRIVATE PkgConfig::ZU_STB)

zu_add_test(web_request_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/web_request_test.cpp
  LIBS zu_engine zu_test_fixtures PkgConfig::ZU_STB)
zu_add_test(image_encoding_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/image_encoding_test.cpp
  LIBS zu_engine PkgConfig::ZU_STB)
zu_add_test(web_url_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/web_url_test.cpp
  LIBS zu_engine)
zu_add_test(download_cache_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/download_cache_test.cpp
  LIBS zu_engine zu_test_fixtures)
zu_add_test(local_work_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/local_work_test.cpp
  LIBS zu_engine zu_test_fixtures)
