# The level editor's Lua export of a whole level, beside the raw JSON library
# (parse and pretty-print) and a plain text substitution.
zu_add_bench(editor_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp LIBS zu_editor)
