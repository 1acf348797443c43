#!/bin/sh
# Checks that a program carries LuaJIT as its only Lua core: no shared Lua
# library is loaded, LuaJIT's VM is linked in, and no symbol of the reference
# Lua interpreter's VM is present.
#   check_single_lua_core.sh <program>
set -eu
program="$1"
if ldd "$program" | grep -Ei 'liblua' >/dev/null; then
  echo "shared Lua library linked:"; ldd "$program" | grep -Ei 'liblua'; exit 1
fi
symbols=$(nm "$program")
echo "$symbols" | grep -Eq ' T lj_BC_' || { echo "LuaJIT's VM is not linked in"; exit 1; }
count=$(echo "$symbols" | grep -Ec ' T luaL_newstate$' || true)
[ "$count" -eq 1 ] || { echo "luaL_newstate defined $count times"; exit 1; }
if echo "$symbols" | grep -Eq ' [Tt] (luaV_execute|luaD_call|luaH_new)$'; then
  echo "a second Lua core (the reference interpreter) is linked in"; exit 1
fi
echo "LuaJIT is the only Lua core of $program"
