# The recycling virtual list: 2,000 frames scrolling a 100,000-item list from
# top to bottom beside the same frames with the list idle.
zu_add_bench(virtual_list_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/virtual_list_bench.cpp
  LIBS zu_ui_kit zu_engine_lua zu_engine_ui_lua)
