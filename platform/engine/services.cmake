# Engine services: preferences, resources, application state, screen and
# system info, the Android Java-bridge stand-in, process spawning, the
# local date and time, the system clipboard, the handheld vibration and the
# touch-keyboard stand-in.
find_package(nlohmann_json REQUIRED)
target_link_libraries(zu_engine PUBLIC nlohmann_json::nlohmann_json)  # settings assets (resources.h)

target_sources(zu_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/java_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/java_bridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/java_host_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handheld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch_screen_keyboard.cpp
)

foreach(services_test IN ITEMS preferences resources application screen system_info java_bridge process
    local_clock clipboard touch_screen_keyboard)
  zu_add_test(engine_${services_test}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${services_test}_test.cpp
    LIBS zu_engine zu_test_fixtures)
endforeach()
