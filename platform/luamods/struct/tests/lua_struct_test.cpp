#include "luamods/struct/lua_struct.h"

#include <gtest/gtest.h>

#include <string>

#include "lua/lua.h"

namespace {

class LuaStructTest : public ::testing::Test {
 protected:
  void SetUp() override { state.RegisterPreload("struct", &luaopen_struct); }
  // Runs a chunk; the error message, or "" when it ran.
  std::string Run(const std::string& chunk) {
    try {
      state.DoString("local struct = require('struct')\n" + chunk);
      return "";
    } catch (const lua::LuaException& e) {
      return e.message();
    }
  }
  lua::LuaState state;
};

TEST_F(LuaStructTest, EveryFormatLetterRoundTrips) {
  struct Case {
    const char* format;
    const char* values;  // Lua expressions
    int size;            // -1: variable
  };
  const Case cases[] = {
      {"b", "-128", 1},
      {"B", "255", 1},
      {"h", "-32768", 2},
      {"H", "65535", 2},
      {"l", "-2^53", 8},
      {"L", "2^53", 8},
      {"T", "123456", 8},
      {"i", "-5", 4},
      {"I", "4000000000", 4},
      {"i1", "-1", 1},
      {"i2", "-300", 2},
      {"I3", "16777215", 3},
      {"i8", "-9007199254740991", 8},
      {"f", "1.5", 4},
      {"d", "0.1", 8},
      {"s", "'zero-terminated'", -1},
      {"c5", "'fixed'", 5},
      {"x", "", 1},
      {"<i4", "-2", 4},
      {">i4", "-2", 4},
      {"=H", "513", 2},
      {"!4bi4", "1, 2", 8},
      {"!8bd", "1, 2.5", 16},
      {"!2bh", "1, 2", 4},
      {"! bd", "1, 2.5", 16},
      {"b i4 b", "1, 2, 3", 6},
  };
  for (const Case& c : cases) {
    std::string values = c.values;
    std::string check =
        "local v = {" + values +
        "}\n"
        "local s = struct.pack('" +
        c.format + "'" + (values.empty() ? "" : ", ") + values +
        ")\n"
        "local r = { struct.unpack('" +
        c.format +
        "', s) }\n"
        "assert(r[#r] == #s + 1, 'next position')\n"
        "for i = 1, #v do assert(r[i] == v[i], 'value ' .. i .. ': ' .. tostring(r[i])) end\n";
    if (c.size >= 0) {
      check += "assert(#s == " + std::to_string(c.size) + ", 'length ' .. #s)\n";
      check += "assert(struct.size('" + std::string(c.format) + "') == " + std::to_string(c.size) + ")\n";
    }
    EXPECT_EQ(Run(check), "") << c.format;
  }
}

TEST_F(LuaStructTest, EndiannessOrdersBytes) {
  EXPECT_EQ(Run(R"(
    assert(struct.pack('>I2', 0x0102) == '\1\2')
    assert(struct.pack('<I2', 0x0102) == '\2\1')
    assert(struct.pack('>i4', -2) == '\255\255\255\254')
    assert(struct.pack('>d', 1.0) == '\63\240\0\0\0\0\0\0')
    assert(struct.unpack('>f', struct.pack('>f', -0.25)) == -0.25)
  )"),
            "");
}

TEST_F(LuaStructTest, StringsWithZerosAndCountedStrings) {
  EXPECT_EQ(Run(R"(
    local data = "a\0b\0"
    local s = struct.pack('<I2c0', #data, data)
    assert(#s == 2 + #data)
    local got, nextPos = struct.unpack('<I2c0', s)
    assert(got == data and nextPos == #s + 1)
    local a, b = struct.unpack('Bc0B', struct.pack('Bc0B', 3, 'xyz', 9))
    assert(a == 'xyz' and b == 9)
    assert(struct.unpack('c3', 'a\0c') == 'a\0c')
    local word, n = struct.unpack('si1', struct.pack('si1', 'word', -3))
    assert(word == 'word' and n == -3)
    assert(struct.unpack('i4', struct.pack('i4i4', 1, 2), 5) == 2)  -- start position
  )"),
            "");
}

TEST_F(LuaStructTest, BadFormatsAndDataAreErrors) {
  struct Case {
    const char* chunk;
    const char* message;
  };
  const Case cases[] = {
      {"struct.pack('q', 1)", "invalid format option 'q'"},
      {"struct.size('i9')", "integral size 9 is out of limits [1,8]"},
      {"struct.size('i0')", "integral size 0 is out of limits"},
      {"struct.pack('!3i4', 1)", "alignment 3 is not a power of 2"},
      {"struct.unpack('i4', 'abc')", "data string too short"},
      {"struct.unpack('s', 'no end')", "unfinished string"},
      {"struct.unpack('c0', 'abc')", "format 'c0' needs a previous size"},
      {"struct.pack('c4', 'abc')", "string too short"},
      {"struct.pack('s', 'a\\0b')", "contains zeros"},
      {"struct.size('s')", "variable-size format"},
      {"struct.pack('i4', 'x')", "number expected"},
      {"struct.pack('i4')", "number expected"},
      {"struct.unpack('i4', '12345678', 0)", "offset must be 1 or greater"},
  };
  for (const Case& c : cases) {
    std::string error = Run(c.chunk);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.chunk << " -> " << error;
  }
}

TEST_F(LuaStructTest, SizeOfC0ReadFromTheDataMustBeANumberThatFits) {
  // The size before c0 comes from the data itself, so it may be anything.
  for (const char* size : {"0/0", "-1", "4", "1e300"}) {
    const std::string chunk = "struct.unpack('<dc0', struct.pack('<d', " + std::string(size) + ") .. 'abc')";
    EXPECT_NE(Run(chunk).find("data string too short"), std::string::npos) << chunk;
  }
  EXPECT_EQ(Run("assert(struct.unpack('<dc0', struct.pack('<d', 3) .. 'abc') == 'abc')"), "");
}

}  // namespace
