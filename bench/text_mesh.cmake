# Text meshes: rebuilding a 200-code-point text plain, as an ExText with
# shadow, gradient, bend and outline strength 8, and with Italic.
zu_add_bench(text_mesh_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_mesh_bench.cpp LIBS zu_ui_kit)
