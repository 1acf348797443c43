# UI stand-in: a raycast over a screen of 1,000 images beside a plain loop
# over the same rectangles.
zu_add_bench(ui_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp LIBS zu_engine_ui)
