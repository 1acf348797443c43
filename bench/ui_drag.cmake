# UI stand-in drags: a frame in which a pointer drags a paged scroll view
# beside the reference, the same frame with the pointer held still.
zu_add_bench(ui_drag_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_drag_bench.cpp LIBS zu_engine_ui)
