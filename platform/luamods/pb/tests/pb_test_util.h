// A raw LuaJIT state with the pb modules opened, for the pb tests.
//
//   LuaPb lua;
//   lua.LoadSet("test_all.pb");
//   EXPECT_EQ(lua.Run("return pb.decode('zutest.Inner', '')"), "{id=0,label=\"\"}");
//
// Run returns the first result in a canonical text form (table keys sorted), or "error: <message>".
#pragma once

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

class LuaPb {
 public:
  LuaPb();
  ~LuaPb();
  LuaPb(const LuaPb&) = delete;
  LuaPb& operator=(const LuaPb&) = delete;

  std::string Run(const std::string& chunk);
  // pb.load of a descriptor set built beside the tests (ZU_PB_SET_DIR); true when it loaded.
  bool LoadSet(const std::string& file_name);
  void SetBytes(const char* global, const std::string& bytes);
  std::string GetBytes(const char* global);

  lua_State* L;
};

std::string ReadFileBytes(const std::string& path);
std::string SetPath(const std::string& file_name);
