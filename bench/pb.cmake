# pb module: encode and decode of a typical message through Lua, beside the generated C++ class.
zu_add_bench(pb_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pb_bench.cpp LIBS zu_luamod_pb zu_luamod_pb_testschema)
