# The network watcher, the main-thread watchdog and the stopwatch; included
# at the end of tessel/CMakeLists.txt.
target_sources(zu_tessel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/zu_network_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_stop_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zu_thread_monitor.cpp
)

foreach(monitor_test IN ITEMS tessel_network_watcher tessel_thread_monitor tessel_stop_watch)
  zu_add_test(${monitor_test}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${monitor_test}_test.cpp
    LIBS zu_tessel zu_test_fixtures)
endforeach()
