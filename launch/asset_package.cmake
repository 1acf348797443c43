# The asset-package glue of zu_launch: the scripts' helper over the asset
# package, the manifest path hook and its substitution entries. They call the
# script host's guarded calls, so they join once zu_script exists.
if(NOT TARGET zu_script)
  return()
endif()

target_sources(zu_launch PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/asset_package_custom_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/asset_package_helper.cpp
)
target_link_libraries(zu_launch PUBLIC zu_script zu_assetpkg zu_lua zu_engine zu_tasks)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/asset_package_test.cpp)
  zu_add_test(launch_asset_package_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/asset_package_test.cpp
    LIBS zu_launch zu_game zu_test_fixtures)
  target_include_directories(launch_asset_package_test PRIVATE ${PROJECT_SOURCE_DIR}/core/tests)
endif()
