// Shared by the editor's tests: a data folder in a temporary folder laid out
// as the editor expects, and a check that an exported Lua source, run in a
// real LuaJIT state, builds the table its JSON describes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/editor_json.h"
#include "editor/json_file_utils.h"
#include "editor/level_data_manager.h"
#include "editor/spawn_data_manager.h"
#include "editor/template_data.h"
#include "editor/template_data_manager.h"
#include "engine/application.h"
#include "engine/console.h"
#include "fixtures/temp_folder.h"
#include "lua/lua_api.h"
#include "lua/lua_state.h"

namespace editor_testing {

namespace fs = std::filesystem;
using ZuFramework::Editor::Json;

// Forgets every store, the file gateway and the template counters, as a new
// process would.
inline void RestartEditor() {
  using namespace ZuFramework::Editor;
  JsonFileUtils::ResetForTests();
  LevelDataManager::ResetForTests();
  SpawnDataManager::ResetForTests();
  TemplateDataManager::ResetForTests();
  TemplateGlobal::TemplateID = 1;
  TemplatePrivate::TemplateID = 1;
}

// The application's data folder, named dataName inside a temporary folder.
// With subFolders, the JSON folder's "configs", "Levels", "Spawn",
// "Templates" and the Lua folder's "Levels" exist, as the editor needs.
class EditorFolder {
 public:
  explicit EditorFolder(bool subFolders = true, const std::string& dataName = "data")
      : data_(temp_.path() / dataName) {
    fs::create_directories(data_);
    if (subFolders) {
      for (const char* sub : {"configs", "Levels", "Spawn", "Templates"})
        fs::create_directories(json() / sub);
      fs::create_directories(lua() / "Levels");
    }
    engine::Application::SetDataPath(data_);
    RestartEditor();
  }
  ~EditorFolder() {
    RestartEditor();
    engine::Application::ResetForTests();
  }

  const fs::path& data() const { return data_; }
  fs::path json() const { return data_ / ZuFramework::Editor::JsonFileUtils::folderName; }
  fs::path lua() const { return data_ / ZuFramework::Editor::JsonFileUtils::folderLuaName; }

 private:
  fixtures::TempFolder temp_;
  fs::path data_;
};

// Console lines captured and kept off standard error (the export logs every
// text it converts), and a fresh data folder.
class EditorTest : public ::testing::Test {
 protected:
  engine::ConsoleCapture console_{false};
  EditorFolder folder_;
};

namespace detail {

inline std::string LuaTypeName(lua_State* L, int index) {
  return lua_typename(L, lua_type(L, index));
}

inline int CountKeys(lua_State* L, int table) {
  int count = 0;
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    ++count;
    lua_pop(L, 1);
  }
  return count;
}

// "" when the Lua value at index equals the JSON value (arrays from 1),
// else where and how they differ.
inline std::string Compare(lua_State* L, int index, const Json& expected, const std::string& where) {
  lua_checkstack(L, 8);
  if (expected.is_object() || expected.is_array()) {
    if (lua_type(L, index) != LUA_TTABLE) return where + ": a table expected, found " + LuaTypeName(L, index);
    int members = 0;
    int position = 0;
    for (auto it = expected.begin(); it != expected.end(); ++it, ++position) {
      if (it->is_null()) continue;
      ++members;
      std::string inner;
      if (expected.is_object()) {
        lua_pushlstring(L, it.key().data(), it.key().size());
        inner = where + "." + it.key();
      } else {
        lua_pushinteger(L, position + 1);
        inner = where + "[" + std::to_string(position + 1) + "]";
      }
      lua_rawget(L, index);
      std::string difference = Compare(L, lua_gettop(L), *it, inner);
      lua_pop(L, 1);
      if (!difference.empty()) return difference;
    }
    const int keys = CountKeys(L, index);
    if (keys != members)
      return where + ": " + std::to_string(keys) + " keys, " + std::to_string(members) + " expected";
    return "";
  }
  if (expected.is_string()) {
    if (lua_type(L, index) != LUA_TSTRING)
      return where + ": a string expected, found " + LuaTypeName(L, index);
    std::size_t size = 0;
    const char* bytes = lua_tolstring(L, index, &size);
    if (std::string(bytes, size) != expected.get<std::string>())
      return where + ": \"" + std::string(bytes, size) + "\"";
    return "";
  }
  if (expected.is_boolean()) {
    if (lua_type(L, index) != LUA_TBOOLEAN || (lua_toboolean(L, index) != 0) != expected.get<bool>()) {
      return where + ": " + expected.dump() + " expected";
    }
    return "";
  }
  if (expected.is_number()) {
    if (lua_type(L, index) != LUA_TNUMBER || lua_tonumber(L, index) != expected.get<double>()) {
      return where + ": " + expected.dump() + " expected, found " + LuaTypeName(L, index);
    }
    return "";
  }
  return lua_isnil(L, index) ? "" : where + ": nil expected";
}

}  // namespace detail

// Loads the source in a fresh LuaJIT state and runs it with an empty
// environment, so no library or global is within its reach; succeeds when it
// returns the table the JSON text describes.
inline ::testing::AssertionResult LuaBuildsJson(const std::string& luaSource, const std::string& jsonText) {
  lua::LuaState state;
  lua_State* L = state.L();
  if (luaL_loadbuffer(L, luaSource.data(), luaSource.size(), "=export") != 0) {
    return ::testing::AssertionFailure() << "does not load: " << lua_tostring(L, -1);
  }
  lua_newtable(L);
  lua_setfenv(L, -2);
  if (lua_pcall(L, 0, 1, 0) != 0) return ::testing::AssertionFailure() << "fails: " << lua_tostring(L, -1);
  const std::string difference = detail::Compare(L, lua_gettop(L), Json::parse(jsonText), "tab");
  if (!difference.empty()) return ::testing::AssertionFailure() << difference;
  return ::testing::AssertionSuccess();
}

}  // namespace editor_testing
