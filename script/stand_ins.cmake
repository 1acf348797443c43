# The script host's bridges of the launch table, as far as the launch needs
# them (wake and Instance); their own work completes them.
target_sources(zu_script PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/android_back_dispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_trigger_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch_bridge.cpp
)
