# Lua binding: bound calls and property reads from Lua, host calls into Lua
# through a reference, each beside the same operation written against the Lua C API;
# a compiled loop in an interruptible state beside a plain one.
zu_add_bench(lua_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/lua_bench.cpp LIBS zu_lua)
