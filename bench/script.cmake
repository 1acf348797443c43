# Script host: cross-thread events into one frame's delivery, and the guarded
# call helper beside a direct call through the binding.
zu_add_bench(script_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_bench.cpp LIBS zu_script)
# The Lua list adapter scrolling 10,000 rows beside a plain loop of the same fills.
zu_add_bench(script_list_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_list_bench.cpp
  LIBS zu_script zu_engine_lua zu_ui_scene_fixture)
