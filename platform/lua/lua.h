// The whole binding layer in one include.
//
//   #include "lua/lua.h"
//   lua::LuaState state;
//   lua::ClassBuilder<Foo>(state, "ZuFramework.Foo").Method("Run", &Foo::Run);
//   state.Start();
#pragma once

#include "lua/class_builder.h"
#include "lua/coroutines.h"
#include "lua/delegate.h"
#include "lua/file_source.h"
#include "lua/looper.h"
#include "lua/lua_exception.h"
#include "lua/lua_ref.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "lua/values.h"
