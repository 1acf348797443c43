# pb module: encode and decode of a typical message through Lua, beside the generated C++ class.
if(TARGET zu_luamod_pb AND TARGET zu_luamod_pb_testschema)
  zu_add_bench(pb_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/pb_bench.cpp LIBS zu_luamod_pb zu_luamod_pb_testschema)
endif()
