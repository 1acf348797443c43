#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "lua/lua.h"
#include "lua_test_support.h"

namespace {

using lua::testing::ScriptFolder;

enum class Mode : int { Off = 0, On = 3 };

class LuaStackTest : public ::testing::Test {
 protected:
  // Pushes the value, passes it through a Lua function that returns it, and
  // converts the result back.
  template <class T>
  T RoundTrip(const T& value) {
    auto echo = state.GetFunction("echo");
    return echo->Invoke<T>(value);
  }
  // The Lua type name of the value once pushed.
  template <class T>
  std::string LuaType(const T& value) {
    return state.GetFunction("typeof")->Invoke<std::string>(value);
  }
  void SetUp() override {
    state.Start();
    state.DoString("function echo(v) return v end function typeof(v) return type(v) end");
  }

  ScriptFolder scripts;
  lua::LuaState state;
};

TEST_F(LuaStackTest, ScalarsBothWays) {
  EXPECT_EQ(RoundTrip(true), true);
  EXPECT_EQ(RoundTrip(false), false);
  EXPECT_EQ(RoundTrip(-7), -7);
  EXPECT_EQ(RoundTrip<std::uint32_t>(4000000000u), 4000000000u);
  EXPECT_EQ(RoundTrip<std::int64_t>(9007199254740992LL), 9007199254740992LL);  // 2^53, exact
  EXPECT_EQ(RoundTrip<std::uint8_t>(255), 255);
  EXPECT_FLOAT_EQ(RoundTrip(1.25f), 1.25f);
  EXPECT_DOUBLE_EQ(RoundTrip(0.1), 0.1);
  EXPECT_EQ(RoundTrip(Mode::On), Mode::On);
  EXPECT_EQ(LuaType(Mode::On), "number");
  EXPECT_EQ(LuaType(3), "number");
  EXPECT_EQ(LuaType(true), "boolean");
}

TEST_F(LuaStackTest, StringsAreBinarySafe) {
  std::string withZeros("a\0b\0\0c", 6);
  EXPECT_EQ(RoundTrip(withZeros), withZeros);
  lua::Bytes bytes{0, 1, 0, 255, 0};
  EXPECT_EQ(RoundTrip(bytes), bytes);
  EXPECT_EQ(LuaType(bytes), "string");
  state.DoString("function len(s) return #s end");
  EXPECT_EQ(state.GetFunction("len")->Invoke<int>(withZeros), 6);
  EXPECT_EQ(RoundTrip(std::string()), "");
  EXPECT_EQ(state.GetFunction("echo")->Invoke<std::string>(12), "12");  // numbers read as text, as Lua does
}

TEST_F(LuaStackTest, ArraysAreTablesFromOne) {
  std::vector<int> numbers{5, 6, 7};
  EXPECT_EQ(RoundTrip(numbers), numbers);
  state.DoString("function first(t) return t[1] end function count(t) return #t end");
  EXPECT_EQ(state.GetFunction("first")->Invoke<int>(numbers), 5);
  EXPECT_EQ(state.GetFunction("count")->Invoke<int>(numbers), 3);
  std::vector<std::string> words{"a", "b"};
  EXPECT_EQ(RoundTrip(words), words);
  EXPECT_EQ(RoundTrip(std::vector<int>{}), std::vector<int>{});
}

TEST_F(LuaStackTest, OptionalsAreNilWhenEmpty) {
  EXPECT_EQ(RoundTrip(std::optional<int>()), std::nullopt);
  EXPECT_EQ(RoundTrip(std::optional<int>(4)), 4);
  EXPECT_EQ(LuaType(std::optional<bool>()), "nil");
  EXPECT_EQ(RoundTrip(std::optional<bool>(false)), false);
}

TEST_F(LuaStackTest, VectorsAndColoursAreTablesWithBaseMetatables) {
  lua::Vector2 v2{1, 2};
  lua::Vector3 v3{1, 2, 3};
  lua::Color c{0.5f, 0.25f, 1, 0.75f};
  EXPECT_EQ(RoundTrip(v2), v2);
  EXPECT_EQ(RoundTrip(v3), v3);
  EXPECT_EQ(RoundTrip(c), c);
  state.DoString("function mag(v) return v:Magnitude() end function sum(a, b) return a + b end");
  EXPECT_DOUBLE_EQ(state.GetFunction("mag")->Invoke<double>(lua::Vector3{3, 4, 0}), 5.0);
  EXPECT_EQ((state.GetFunction("sum")->Invoke<lua::Vector3>(v3, v3)), (lua::Vector3{2, 4, 6}));
  state.DoString("function make() return Vector3.New(7, 8, 9) end");
  EXPECT_EQ(state.GetFunction("make")->Invoke<lua::Vector3>(), (lua::Vector3{7, 8, 9}));
}

TEST_F(LuaStackTest, NumbersBecomeIntegersTruncatedTowardZero) {
  struct Case {
    const char* lua;
    int expected;
  };
  for (Case c :
       {Case{"2.9", 2}, Case{"-2.9", -2}, Case{"0.5", 0}, Case{"-0.5", 0}, Case{"7", 7}, Case{"'12'", 12}}) {
    state.DoString(std::string("function value() return ") + c.lua + " end");
    EXPECT_EQ(state.GetFunction("value")->Invoke<int>(), c.expected) << c.lua;
  }
}

TEST_F(LuaStackTest, NumbersThatDoNotFitAreErrors) {
  for (const char* bad : {"2^31", "-2^31 - 1", "0/0", "1/0", "'x'", "{}", "true"}) {
    state.DoString(std::string("function value() return ") + bad + " end");
    EXPECT_THROW(state.GetFunction("value")->Invoke<std::int32_t>(), lua::ConversionError) << bad;
  }
  state.DoString("function value() return -1 end");
  EXPECT_THROW(state.GetFunction("value")->Invoke<std::uint32_t>(), lua::ConversionError);
  state.DoString("function value() return 2^63 end");
  EXPECT_THROW(state.GetFunction("value")->Invoke<std::int64_t>(), lua::ConversionError);
  state.DoString("function value() return -2^63 end");
  EXPECT_EQ(state.GetFunction("value")->Invoke<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
}

TEST_F(LuaStackTest, RoundHalfEvenWhereAsked) {
  struct Case {
    double in;
    int out;
  };
  for (Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{2.4, 2}, Case{2.6, 3},
                 Case{0.5, 0}, Case{1.5, 2}}) {
    EXPECT_EQ(lua::RoundHalfEven<int>(c.in), c.out) << c.in;
  }
  EXPECT_THROW(lua::RoundHalfEven<std::int8_t>(200.0), lua::ConversionError);
  lua_State* L = state.L();
  lua_pushnumber(L, 4.5);
  lua_pushstring(L, " 5.5 ");
  lua_pushstring(L, "abc");
  lua_pushboolean(L, 1);
  EXPECT_EQ(lua::ToIntegerHalfEven(L, 1), 4);
  EXPECT_EQ(lua::ToIntegerHalfEven(L, 2), 6);
  EXPECT_EQ(lua::ToIntegerHalfEven(L, 3), std::nullopt);
  EXPECT_EQ(lua::ToIntegerHalfEven(L, 4), std::nullopt);
  lua_settop(L, 0);
}

TEST_F(LuaStackTest, WrongTypesNameWhatWasExpected) {
  state.DoString("function value() return {} end");
  try {
    state.GetFunction("value")->Invoke<std::string>();
    FAIL();
  } catch (const lua::ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("string expected, got table"), std::string::npos) << e.what();
  }
  EXPECT_THROW(state.GetFunction("value")->Invoke<bool>(), lua::ConversionError);
  EXPECT_EQ(lua_gettop(state.L()), 0);
}

// A script hands the host a 64-bit integer as a LuaJIT boxed int64_t; every
// other value, an unsigned box or a plain number included, is not one.
TEST_F(LuaStackTest, BoxedInt64IsReadExactlyAndNothingElseIsOne) {
  struct Case {
    const char* expression;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"5LL", 5},
      {"-9007199254740993LL", -9007199254740993LL},  // beyond 2^53: no double could carry it
      {"0x7fffffffffffffffLL", std::numeric_limits<std::int64_t>::max()},
      {"require('ffi').new('int64_t', -3)", -3},
      {"5ULL", std::nullopt},
      {"require('ffi').new('int32_t', 5)", std::nullopt},
      {"5", std::nullopt},
      {"'5'", std::nullopt},
      {"{}", std::nullopt},
      {"nil", std::nullopt},
  };
  lua_State* L = state.L();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    state.DoString(std::string("VALUE = ") + c.expression);
    const int top = lua_gettop(L);
    state.PushGlobal("VALUE");
    EXPECT_EQ(lua::ToBoxedInt64(L, -1), c.value);
    EXPECT_EQ(lua_gettop(L), top + 1);  // the stack as it was, plus the value
    lua_pop(L, 1);
  }
}

struct Gadget {};

TEST_F(LuaStackTest, HostClassPathNamesRegisteredObjectsOnly) {
  lua::ClassBuilder<Gadget>(state, "Shop.Gadget").Constructor<>();
  state.DoString("G = Shop.Gadget() T = {}");
  lua_State* L = state.L();
  state.PushGlobal("G");
  EXPECT_EQ(lua::HostClassPathOf(L, -1), "Shop.Gadget");
  state.PushGlobal("T");
  EXPECT_EQ(lua::HostClassPathOf(L, -1), std::nullopt);
  lua_pop(L, 2);
}

}  // namespace
