# Asset bundles: the bundle file format, loading from files, memory and web
# requests, typed asset loads, unloading, and the manifest bundle's table.
find_package(nlohmann_json REQUIRED)
target_sources(zu_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/asset_bundle.cpp)
target_link_libraries(zu_engine PUBLIC nlohmann_json::nlohmann_json)

zu_add_test(asset_bundle_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/asset_bundle_test.cpp
  LIBS zu_engine zu_test_fixtures)
