#include "core/database/register.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database/zu_database_connection.h"
#include "core/database/zu_database_service.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "lua/stack.h"

namespace ZuFramework::Database {

namespace {

// A script value as a statement parameter. What no column can hold is kept
// as refused, named as docs/core-database.md lists; binding it fails the
// operation before anything reaches the file.
ZuDbValue ParameterAt(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return ZuDbNull{};
    case LUA_TBOOLEAN:
      return std::int64_t{lua_toboolean(L, idx) != 0 ? 1 : 0};
    case LUA_TNUMBER:
      return static_cast<double>(lua_tonumber(L, idx));
    case LUA_TSTRING:
      return lua::Get<std::string>(L, idx);
    case LUA_TTABLE:
      return ZuDbUnsupported{"LuaTable"};
    case LUA_TFUNCTION:
      return ZuDbUnsupported{"LuaFunction"};
    case LUA_TTHREAD:
      return ZuDbUnsupported{"LuaThread"};
    case LUA_TLIGHTUSERDATA:
      return ZuDbUnsupported{"LuaLightUserData"};
    case LUA_TUSERDATA:
      return ZuDbUnsupported{lua::HostClassPathOf(L, idx).value_or("LuaUserData")};
    case lua::kLuaTypeCData:
      if (std::optional<std::int64_t> boxed = lua::ToBoxedInt64(L, idx)) return *boxed;
      return ZuDbUnsupported{"LuaCData"};
    default:
      return ZuDbUnsupported{"LuaValue"};
  }
}

// Every argument from `first` on, trailing nils included.
std::vector<ZuDbValue> ParametersFrom(lua_State* L, int first) {
  std::vector<ZuDbValue> values;
  for (int i = first; i <= lua_gettop(L); ++i) values.push_back(ParameterAt(L, i));
  return values;
}

// The array of a table: indexes 1 to the highest positive integer key, so
// that a nil inside binds NULL instead of cutting the array short.
std::vector<ZuDbValue> ParametersOfTable(lua_State* L, int idx) {
  lua_Integer count = 0;
  lua_pushnil(L);  // Stack: ..., nil
  while (lua_next(L, idx) != 0) {
    // Stack: ..., key, value
    if (lua_type(L, -2) == LUA_TNUMBER) {
      const lua_Number key = lua_tonumber(L, -2);
      if (key >= 1 && key == static_cast<lua_Number>(static_cast<lua_Integer>(key)))
        count = std::max(count, static_cast<lua_Integer>(key));
    }
    lua_pop(L, 1);  // Stack: ..., key
  }
  std::vector<ZuDbValue> values;
  values.reserve(static_cast<std::size_t>(count));
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, idx, static_cast<int>(i));  // Stack: ..., value
    values.push_back(ParameterAt(L, lua_gettop(L)));
    lua_pop(L, 1);
  }
  return values;
}

// db:ExecuteCommand(f, sql, ...)
int ExecuteCommand(lua_State* L) {
  ZuDatabaseConnection& db = lua::Get<ZuDatabaseConnection>(L, 1);
  lua::LuaFunctionPtr f = lua::Get<lua::LuaFunctionPtr>(L, 2);
  std::string sql = lua::Get<std::string>(L, 3);
  db.ExecuteCommand(std::move(f), std::move(sql), ParametersFrom(L, 4));
  return 0;
}

// db:ExecuteQuery(f, r, sql, ...)
int ExecuteQuery(lua_State* L) {
  ZuDatabaseConnection& db = lua::Get<ZuDatabaseConnection>(L, 1);
  lua::LuaFunctionPtr f = lua::Get<lua::LuaFunctionPtr>(L, 2);
  lua::LuaFunctionPtr r = lua::Get<lua::LuaFunctionPtr>(L, 3);
  std::string sql = lua::Get<std::string>(L, 4);
  db.ExecuteQuery(std::move(f), std::move(r), std::move(sql), ParametersFrom(L, 5));
  return 0;
}

// db:AddBatchToThreadLocal(sql, values)  (values: an array, or nil)
int AddBatchToThreadLocal(lua_State* L) {
  ZuDatabaseConnection& db = lua::Get<ZuDatabaseConnection>(L, 1);
  std::string sql = lua::Get<std::string>(L, 2);
  std::optional<std::vector<ZuDbValue>> values;
  if (!lua_isnoneornil(L, 3)) {
    if (lua_type(L, 3) != LUA_TTABLE)
      throw lua::ConversionError("bad argument #3 (table expected for the values)");
    values = ParametersOfTable(L, 3);
  }
  db.AddBatchToThreadLocal(std::move(sql), std::move(values));
  return 0;
}

}  // namespace

void RegisterLuaApi(lua::LuaState& state) {
  lua::ClassBuilder<ZuDatabaseConnection>(state, "ZuFramework.ZuDatabaseConnection")
      .StaticMethod(
          "New",
          [](std::string path, std::optional<std::string> passphrase) {
            return std::make_shared<ZuDatabaseConnection>(std::move(path), std::move(passphrase));
          },
          lua::Defaults(std::optional<std::string>()))
      .RawMethod("ExecuteCommand", &ExecuteCommand)
      .RawMethod("ExecuteQuery", &ExecuteQuery)
      .RawMethod("AddBatchToThreadLocal", &AddBatchToThreadLocal)
      .Method("ExecuteBatchCommandInThreadLocal",
              [](ZuDatabaseConnection& db, lua::LuaFunctionPtr f) {
                db.ExecuteBatchCommandInThreadLocal(std::move(f));
              })
      .Method("Close", &ZuDatabaseConnection::Close)
      .Property("IsClosed", &ZuDatabaseConnection::IsClosed);

  using Service = ZuDatabaseService;
  using ConnectionPtr = std::shared_ptr<ZuDatabaseConnection>;
  lua::ClassBuilder<Service>(state, "ZuFramework.ZuDatabaseService")
      .StaticProperty("Instance", [] { return Service::Instance(); })
      .Method("GetConnection",
              [](Service& s, std::string name, int version) -> ConnectionPtr {
                return s.GetConnection(name, version);
              })
      .Method("GetConnection",
              [](Service& s, std::string fileName) -> ConnectionPtr { return s.GetConnection(fileName); })
      .Method("GetMaxVersionForDatabase", &Service::GetMaxVersionForDatabase)
      .Method("BeginMigrationWithCopy", &Service::BeginMigrationWithCopy)
      .Method("MigrationSuccess", &Service::MigrationSuccess)
      .Method("MigrationFailed", &Service::MigrationFailed)
      .Method("DeleteOldDatabase", &Service::DeleteOldDatabase)
      .Method("RemoveConnection",
              [](Service& s, ZuDatabaseConnection& connection) { s.RemoveConnection(connection); });
}

}  // namespace ZuFramework::Database
