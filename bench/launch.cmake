# The launch: boot of the sample game's content to its first "main" call, in
# the process and from a process start of zu-client.
if(TARGET zu_client_app AND TARGET zu-client AND TARGET zu-content)
  zu_add_bench(launch_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/launch_bench.cpp
    LIBS zu_client_app zu_launch zu_test_fixtures)
  if(TARGET launch_bench)
    target_compile_definitions(launch_bench PRIVATE ZU_CONTENT_TOOL="$<TARGET_FILE:zu-content>"
      ZU_CLIENT="$<TARGET_FILE:zu-client>"
      ZU_SAMPLE_GAME_DIR="${PROJECT_SOURCE_DIR}/examples/sample-game")
    add_dependencies(launch_bench zu-content zu-client)
  endif()
endif()
