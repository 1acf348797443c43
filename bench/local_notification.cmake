# Local notifications: a notification's data read from its JSON text beside
# the raw reader filling the same map.
zu_add_bench(local_notification_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/local_notification_bench.cpp
  LIBS zu_services)
