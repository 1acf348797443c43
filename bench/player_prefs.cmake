# The preferences cache: a cached read and a 1,000-key burst flushed by its
# routine, beside the same calls on the engine's store; the dictionary pool
# per query row beside a fresh map.
zu_add_bench(player_prefs_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_prefs_bench.cpp LIBS zu_core)
