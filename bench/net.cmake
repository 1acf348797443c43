# The game-server connection against loopback echo servers (TCP and WebSocket),
# beside a raw loopback socket echo of the same payloads.
zu_add_bench(net_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp
  LIBS zu_net zu_net_test_servers zu_test_fixtures)
