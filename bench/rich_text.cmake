# Rich text: setting a 2,000-code-point text with 20 image tags on a RichText
# (parse, objects, one mesh rebuild) beside its displayed text on a plain UI text.
zu_add_bench(rich_text_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/rich_text_bench.cpp LIBS zu_ui_kit)
