# The launch: boot of the sample game's content to its first "main" call, in
# the process and from a process start of zu-client.
zu_add_bench(launch_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/launch_bench.cpp
  LIBS zu_client_app zu_launch zu_test_fixtures)
target_compile_definitions(launch_bench PRIVATE ZU_CONTENT_TOOL="$<TARGET_FILE:zu-content>"
  ZU_CLIENT="$<TARGET_FILE:zu-client>"
  ZU_SAMPLE_GAME_DIR="${PROJECT_SOURCE_DIR}/examples/sample-game")
add_dependencies(launch_bench zu-content zu-client)
