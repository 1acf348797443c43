# The configuration loader, the launch sequence and the launch-table
# components that live in launch/. They need the script host (zu_script), so
# they join zu_launch once that library exists.
if(NOT TARGET zu_script)
  return()
endif()

find_package(nlohmann_json REQUIRED)
target_sources(zu_launch PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/asset_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_file_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/downloader_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_request_sender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launch_lua_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_receiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/patch_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_launch_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_launch_setting.cpp
)
target_link_libraries(zu_launch PUBLIC zu_script zu_lua zu_engine zu_assetpkg zu_tween zu_ui zu_net zu_services
  nlohmann_json::nlohmann_json)

if(TARGET zu_test_fixtures OR EXISTS ${PROJECT_SOURCE_DIR}/tests/fixtures/content_server.cpp)
  zu_add_test(launch_config_file_loader_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/config_file_loader_test.cpp
    LIBS zu_launch zu_test_fixtures)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/zu_launch_manager_test.cpp)
    zu_add_test(launch_zu_launch_manager_test
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/zu_launch_manager_test.cpp
      LIBS zu_launch zu_game zu_test_fixtures)
  endif()
endif()
