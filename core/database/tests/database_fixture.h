// The database tests' host: the whole script host started on a settings
// document with the database password, real SQLCipher files under the
// persistent data folder, and Lua helpers that record what callbacks receive.
//
//   Lua("db = ZuFramework.ZuDatabaseConnection.New(PathOf('a'), 'pw')");
//   Lua("db:ExecuteCommand(rec('made'), 'CREATE TABLE t(x)')");
//   ASSERT_TRUE(WaitCalls("made", 1));
//   EXPECT_EQ(CallOf("made"), "{true,0}");
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/database/zu_database_service.h"
#include "core/database/zu_sql_handle.h"
#include "core/dictionary_pool.h"
#include "fixtures/script_host_fixture.h"
#include "lua/class_builder.h"
#include "tasks/main_loop.h"

namespace ZuFramework::testing {

// The service's password in the settings document of these tests.
inline constexpr const char* kTestPassword = "Tq7#pL2!vX9@mK4$wZ";

// dump(v): a value as text, tables with their keys in order ("{id=1,name=\"a\"}");
// rec(name): a callback that appends dump of its arguments to CALLS[name];
// PathOf(name): a file of the service's folder.
inline const char* kHelpers = R"(
local function key_less(a, b)
  if type(a) == type(b) then return a < b end
  return type(a) == "number"
end
function dump(v)
  local t = type(v)
  if t == "table" then
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, key_less)
    local parts = {}
    for _, k in ipairs(keys) do
      parts[#parts + 1] = (type(k) == "number" and "" or (k .. "=")) .. dump(v[k])
    end
    return "{" .. table.concat(parts, ",") .. "}"
  elseif t == "string" then
    return '"' .. v:gsub("[%c\128-\255]", function(c) return "\\" .. c:byte() end) .. '"'
  elseif t == "number" and v == math.floor(v) and math.abs(v) < 2^53 then
    return string.format("%d", v)
  end
  return tostring(v)
end
CALLS = {}
function rec(name)
  return function(...)
    local list = CALLS[name] or {}
    CALLS[name] = list
    list[#list + 1] = dump({...})
    if not TEST_ON_MAIN_THREAD() then OFF_MAIN = (OFF_MAIN or 0) + 1 end
  end
end
function count(name) return CALLS[name] and #CALLS[name] or 0 end
)";

class DatabaseTest : public ScriptHostTest {
 protected:
  std::string SettingsDocument() const override {
    return std::string(kScriptSettings) + "ZuDatabaseSetting:\n  EncryptPassword: \"" + kTestPassword +
           "\"\n";
  }

  void SetUp() override {
    ScriptHostTest::SetUp();
    DictionaryPool::ResetForTests();
    Package({{"ZuMain/zu_main.lua", "function main() end"}});
    host = AddHost();
    host->InitStart();
    lua::RegisterFunction(*host->LuaState(), "TEST_ON_MAIN_THREAD",
                          [] { return tasks::MainLoop::Main().IsMainThread(); });
    lua::RegisterFunction(*host->LuaState(), "PathOf",
                          [](std::string name) { return ZuDatabaseService::GetDatabasePathForName(name); });
    Lua(kHelpers);
    folderBeforeService = std::filesystem::exists(DbFolder());
    Lua("SERVICE = ZuFramework.ZuDatabaseService.Instance");  // made here, with its folder
  }

  void TearDown() override {
    // Every operation and file job ends before the folder goes.
    EXPECT_TRUE(engine.TickUntil([] { return ZuSqlHandleTable::Instance().BusyCount() == 0; }, 30.0));
    ZuSqlHandleTable::Instance().ResetForTests();
    DictionaryPool::ResetForTests();
    ZuDatabaseService::SetEncryptPassword(std::nullopt);
    ScriptHostTest::TearDown();
  }

  void Lua(const std::string& chunk) { host->LuaState()->DoString(chunk); }

  template <class T>
  T Eval(const std::string& expression) {
    Lua("EVAL_RESULT = " + expression);
    lua_State* L = host->LuaState()->L();
    lua::detail::TopGuard guard{L, lua_gettop(L)};
    host->LuaState()->PushGlobal("EVAL_RESULT");
    return lua::Stack<T>::Get(L, -1);
  }

  // Ticks frames until the Lua condition holds (real threads do the work).
  bool WaitFor(const std::string& condition, double capSeconds = 60.0) {
    return engine.TickUntil([&] { return Eval<bool>(condition); }, capSeconds);
  }
  bool WaitCalls(const std::string& name, int n) {
    return WaitFor("count('" + name + "') >= " + std::to_string(n));
  }
  // What the i-th call of the recorder received.
  std::string CallOf(const std::string& name, int i = 1) {
    return Eval<std::string>("CALLS['" + name + "'][" + std::to_string(i) + "]");
  }

  std::filesystem::path DbFolder() const { return persistent.path() / ZuDatabaseService::kFolderName; }

  LuaManager* host = nullptr;
  bool folderBeforeService = true;  // whether "db" existed before the first use of the service
};

}  // namespace ZuFramework::testing
