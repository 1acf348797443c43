// Lua tables <-> messages: table shapes under each option, agreement with the generated C++ classes in
// both directions, and clear errors for bad input.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "pb_test_util.h"
#include "test_all.pb.h"
#include "test_legacy.pb.h"

namespace {

std::string Deterministic(const google::protobuf::Message& m) {
  std::string out;
  {
    google::protobuf::io::StringOutputStream stream(&out);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    m.SerializeToCodedStream(&coded);
  }
  return out;
}

// A message with every field shape set, at the edges of each integer type.
zutest::AllTypes FullMessage() {
  zutest::AllTypes m;
  m.set_f_double(-2.5);
  m.set_f_float(1.5f);
  m.set_f_int32(INT32_MIN);
  m.set_f_int64(INT64_MIN);
  m.set_f_uint32(UINT32_MAX);
  m.set_f_uint64(UINT64_MAX);
  m.set_f_sint32(-7);
  m.set_f_sint64(-9007199254740993LL);
  m.set_f_fixed32(4000000000u);
  m.set_f_fixed64(9007199254740993ULL);
  m.set_f_sfixed32(-3);
  m.set_f_sfixed64(INT64_MAX);
  m.set_f_bool(true);
  m.set_f_string("h\xc3\xa9llo");
  m.set_f_bytes(std::string("\0\xff\x01", 3));
  m.set_f_enum(zutest::BLUE);
  m.mutable_f_inner()->set_id(7);
  m.mutable_f_inner()->set_label("in");
  m.add_r_int32(1);
  m.add_r_int32(-1);
  m.add_r_int32(300);
  m.add_r_string("a");
  m.add_r_string("");
  m.add_r_inner()->set_id(1);
  m.add_r_inner();
  m.add_r_sint64(-1);
  m.add_r_sint64(5);
  m.add_r_enum(zutest::GREEN);
  m.add_r_enum(static_cast<zutest::Color>(5));
  m.add_r_double(0.25);
  (*m.mutable_m_str_int())["a"] = 1;
  (*m.mutable_m_str_int())["b"] = -2;
  (*m.mutable_m_int_inner())[-1].set_id(3);
  (*m.mutable_m_bool_str())[true] = "yes";
  (*m.mutable_m_bool_str())[false] = "no";
  m.set_c_text("pick");
  m.set_o_int32(0);
  return m;
}

// The Lua table pb.decode gives for FullMessage() with int64_as_string (bytes shown as hex).
const char* kFullTable = R"lua({
  f_double = -2.5, f_float = 1.5, f_int32 = -2147483648, f_int64 = "#-9223372036854775808",
  f_uint32 = 4294967295, f_uint64 = "#18446744073709551615", f_sint32 = -7, f_sint64 = "#-9007199254740993",
  f_fixed32 = 4000000000, f_fixed64 = "#9007199254740993", f_sfixed32 = -3,
  f_sfixed64 = "#9223372036854775807", f_bool = true, f_string = "h\195\169llo", f_bytes = "00 FF 01",
  f_enum = "BLUE", f_inner = { id = 7, label = "in" },
  r_int32 = { 1, -1, 300 }, r_string = { "a", "" }, r_inner = { { id = 1, label = "" }, { id = 0, label = "" } },
  r_sint64 = { -1, 5 }, r_enum = { "GREEN", 5 }, r_double = { 0.25 },
  m_str_int = { a = 1, b = -2 }, m_int_inner = { [-1] = { id = 3, label = "" } },
  m_bool_str = { [true] = "yes", [false] = "no" },
  c_text = "pick", choice = "c_text", o_int32 = 0,
})lua";

class PbCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lua.LoadSet("test_all.pb"));
    ASSERT_TRUE(lua.LoadSet("test_legacy.pb"));
  }
  // Canonical text of a Lua expression, for comparisons that read as tables.
  std::string Table(const std::string& expr) { return lua.Run("return " + expr); }
  LuaPb lua;
};

TEST_F(PbCodecTest, DecodedTableOfGeneratedBytesHasLuaProtobufShape) {
  lua.SetBytes("data", Deterministic(FullMessage()));
  std::string got = lua.Run(R"lua(
    pb.option("int64_as_string")
    local t = pb.decode(".zutest.AllTypes", data)
    t.f_bytes = pb.tohex(t.f_bytes)
    return t)lua");
  EXPECT_EQ(got, Table(kFullTable));
}

TEST_F(PbCodecTest, EncodedTableGivesTheGeneratedClassBytes) {
  zutest::AllTypes want = FullMessage();
  std::string got = lua.Run(std::string("local t = ") + kFullTable + R"lua(
    t.f_bytes = pb.fromhex(t.f_bytes)
    encoded = pb.encode("zutest.AllTypes", t)
    return true)lua");
  ASSERT_EQ(got, "true");
  std::string bytes = lua.GetBytes("encoded");
  EXPECT_EQ(bytes, Deterministic(want));
  zutest::AllTypes parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(parsed, want));
  EXPECT_TRUE(parsed.has_o_int32());
  EXPECT_EQ(parsed.choice_case(), zutest::AllTypes::kCText);
}

TEST_F(PbCodecTest, EnumsAndIntegersAcceptEveryLuaForm) {
  std::string got = lua.Run(R"lua(
    encoded = pb.encode("zutest.AllTypes", {
      f_enum = 2, r_enum = { "RED", 1, "BLUE" }, f_int64 = "#0x7fffffffffffffff", f_uint64 = "#0xffffffffffffffff",
      f_sint64 = "-42", f_int32 = 12.9, f_uint32 = "4294967295", f_bool = 1, f_string = 42,
    })
    return true)lua");
  ASSERT_EQ(got, "true");
  zutest::AllTypes m;
  ASSERT_TRUE(m.ParseFromString(lua.GetBytes("encoded")));
  EXPECT_EQ(m.f_enum(), zutest::BLUE);
  ASSERT_EQ(m.r_enum_size(), 3);
  EXPECT_EQ(m.r_enum(0), zutest::RED);
  EXPECT_EQ(m.r_enum(1), zutest::GREEN);
  EXPECT_EQ(m.r_enum(2), zutest::BLUE);
  EXPECT_EQ(m.f_int64(), INT64_MAX);
  EXPECT_EQ(m.f_uint64(), UINT64_MAX);
  EXPECT_EQ(m.f_sint64(), -42);
  EXPECT_EQ(m.f_int32(), 12);
  EXPECT_EQ(m.f_uint32(), UINT32_MAX);
  EXPECT_TRUE(m.f_bool());
  EXPECT_EQ(m.f_string(), "42");
}

struct OptionCase {
  const char* name;
  const char* setup;  // Lua run before the decode (options)
  const char* type;
  const char* value;     // Lua table encoded to get the bytes decoded
  const char* expected;  // Lua expression of the decoded table
};

const OptionCase kOptionCases[] = {
    {"proto3 defaults filled", "", "zutest.Inner", "{}", "{id = 0, label = ''}"},
    {"proto3 all scalar defaults", "", "zutest.AllTypes", "{}",
     R"({f_double = 0, f_float = 0, f_int32 = 0, f_int64 = 0, f_uint32 = 0, f_uint64 = 0, f_sint32 = 0,
         f_sint64 = 0, f_fixed32 = 0, f_fixed64 = 0, f_sfixed32 = 0, f_sfixed64 = 0, f_bool = false,
         f_string = "", f_bytes = "", f_enum = "RED"})"},
    {"enum as value", "pb.option('no_default_values', 'enum_as_value')", "zutest.AllTypes",
     "{f_enum = 'BLUE', r_enum = {'GREEN'}}", "{f_enum = 2, r_enum = {1}}"},
    {"enum as name", "pb.option('no_default_values', 'enum_as_name')", "zutest.AllTypes",
     "{f_enum = 2, r_enum = {1, 9}}", "{f_enum = 'BLUE', r_enum = {'GREEN', 9}}"},
    {"no default values", "pb.option 'no_default_values'", "zutest.AllTypes", "{f_int32 = 5}",
     "{f_int32 = 5}"},
    {"proto2 without defaults by default", "", "zulegacy.Legacy", "{id = 1}", "{id = 1}"},
    {"proto2 use default values", "pb.option 'use_default_values'", "zulegacy.Legacy", "{id = 1}",
     "{id = 1, name = 'anon', level = 'HIGH', big = -5, flag = false}"},
    {"empty sub-message", "pb.option 'no_default_values'", "zutest.AllTypes", "{f_inner = {}}",
     "{f_inner = {}}"},
    {"empty sub-message gets defaults", "", "zutest.Inner", "{}", "{id = 0, label = ''}"},
    {"empty array stays nil", "pb.option 'no_default_values'", "zutest.AllTypes", "{r_int32 = {}}", "{}"},
    {"decode default array", "pb.option('no_default_values', 'decode_default_array')", "zutest.AllTypes",
     "{}",
     "{r_int32 = {}, r_string = {}, r_inner = {}, r_sint64 = {}, r_enum = {}, r_double = {},"
     " m_str_int = {}, m_int_inner = {}, m_bool_str = {}}"},
    {"decode default message", "pb.option('no_default_values', 'decode_default_message')", "zutest.Tree",
     "{}", "{parent = {}}"},
    {"decode default message with defaults", "pb.option('decode_default_message')", "zutest.Tree", "{}",
     "{name = '', parent = {name = ''}}"},
    {"int64 as number", "pb.option('no_default_values', 'int64_as_number')", "zutest.AllTypes",
     "{f_int64 = '#9007199254740993', f_uint64 = 7, f_sint64 = -1}",
     "{f_int64 = 9007199254740992, f_uint64 = 7, f_sint64 = -1}"},
    {"int64 as string", "pb.option('no_default_values', 'int64_as_string')", "zutest.AllTypes",
     "{f_int64 = '#9007199254740993', f_uint64 = 4294967295, f_sint64 = -1, f_fixed64 = '#4294967296'}",
     "{f_int64 = '#9007199254740993', f_uint64 = 4294967295, f_sint64 = -1, f_fixed64 = '#4294967296'}"},
    {"int64 as hex string", "pb.option('no_default_values', 'int64_as_hexstring')", "zutest.AllTypes",
     "{f_int64 = '#-9223372036854775808', f_uint64 = '#18446744073709551615', f_sint64 = 12}",
     "{f_int64 = '#0x8000000000000000', f_uint64 = '#0xffffffffffffffff', f_sint64 = 12}"},
    {"int64 map keys as strings", "pb.option('no_default_values', 'int64_as_string')", "zutest.AllTypes",
     "{m_int_inner = {['#8589934592'] = {id = 1}, [2] = {}}}",
     "{m_int_inner = {['#8589934592'] = {id = 1}, [2] = {}}}"},
    {"oneof names its member", "pb.option 'no_default_values'", "zutest.AllTypes", "{c_inner = {id = 4}}",
     "{c_inner = {id = 4}, choice = 'c_inner'}"},
    {"proto3 optional keeps presence", "pb.option 'no_default_values'", "zutest.AllTypes",
     "{o_int32 = 0, f_int32 = 0}", "{o_int32 = 0}"},
};

class PbOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(PbOptionTest, DecodesToExpectedTable) {
  const OptionCase& c = GetParam();
  LuaPb lua;
  ASSERT_TRUE(lua.LoadSet("test_all.pb"));
  ASSERT_TRUE(lua.LoadSet("test_legacy.pb"));
  std::string got = lua.Run(std::string(c.setup) + "\nlocal bytes = pb.encode('" + c.type + "', " + c.value +
                            ")\nreturn pb.decode('" + c.type + "', bytes)");
  EXPECT_EQ(got, lua.Run(std::string("return ") + c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Options, PbOptionTest, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
                           return n;
                         });

TEST_F(PbCodecTest, DefaultMetatableServesAbsentFields) {
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "use_default_metatable"
    local t = pb.decode("zutest.Inner", pb.encode("zutest.Inner", { id = 3 }))
    local raw = 0
    for _ in pairs(t) do raw = raw + 1 end
    return { raw = raw, id = t.id, label = t.label, same = getmetatable(t) == pb.defaults("zutest.Inner") })lua"),
            Table("{raw = 1, id = 3, label = '', same = true}"));
}

TEST_F(PbCodecTest, DefaultsTableSetByScriptIsCopied) {
  EXPECT_EQ(lua.Run(R"lua(
    local old = pb.defaults("zutest.Inner", { label = "none", extra = 1 })
    local t = pb.decode("zutest.Inner", "")
    pb.defaults("zutest.Inner", nil)
    return { t = t, old = old == nil, back = pb.decode("zutest.Inner", "") })lua"),
            Table("{t = {label = 'none', extra = 1}, old = true, back = {id = 0, label = ''}}"));
}

TEST_F(PbCodecTest, HooksRunOnlyWhenEnabled) {
  EXPECT_EQ(
      lua.Run(R"lua(
    pb.hook("zutest.Inner", function(t) t.seen = true; return t end)
    local bytes = pb.encode("zutest.AllTypes", { f_inner = { id = 1 } })
    local off = pb.decode("zutest.AllTypes", bytes).f_inner
    pb.option "enable_hooks"
    local on = pb.decode("zutest.AllTypes", bytes).f_inner
    pb.hook("zutest.Inner", function(t) return "replaced" end)
    local replaced = pb.decode("zutest.AllTypes", bytes).f_inner
    return { off = off, on = on, replaced = replaced })lua"),
      Table("{off = {id = 1, label = ''}, on = {id = 1, label = '', seen = true}, replaced = 'replaced'}"));
}

TEST_F(PbCodecTest, HookThatReloadsOrSwitchesStateMidDecodeIsSafe) {
  lua.SetBytes("set_all", ReadFileBytes(SetPath("test_all.pb")));
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "enable_hooks"
    pb.hook("zutest.Inner", function(t) assert(pb.load(set_all)) collectgarbage() return t end)
    local bytes = pb.encode("zutest.AllTypes", { r_inner = { { id = 1 }, { id = 2 } }, f_int32 = 3 })
    local reloaded = pb.decode("zutest.AllTypes", bytes)
    pb.hook("zutest.Inner", function(t) pb.state(nil) collectgarbage() collectgarbage() return t end)
    local switched = pb.decode("zutest.AllTypes", bytes)
    return { reloaded.r_inner, reloaded.f_int32, switched.r_inner, switched.f_int32, pb.type("zutest.Inner") })lua"),
            Table("{{{id = 1, label = ''}, {id = 2, label = ''}}, 3, {{id = 1, label = ''}, {id = 2, label = "
                  "''}}, 3}"));
}

TEST_F(PbCodecTest, DecodeFillsGivenTableAndReadsSlicesAndBuffers) {
  EXPECT_EQ(lua.Run(R"lua(
    local bytes = pb.encode("zutest.Inner", { id = 9 })
    local into = { keep = 1 }
    local same = pb.decode("zutest.Inner", bytes, into) == into
    local buf = require("pb.buffer").new()
    pb.encode("zutest.Inner", { id = 5 }, buf)
    local s = require("pb.slice").new("xx" .. bytes, 3)
    return { into = into, same = same, from_buffer = pb.decode("zutest.Inner", buf),
             from_slice = pb.decode("zutest.Inner", s), none = pb.decode("zutest.Inner") })lua"),
            Table("{into = {keep = 1, id = 9, label = ''}, same = true, from_buffer = {id = 5, label = ''},"
                  " from_slice = {id = 9, label = ''}, none = {id = 0, label = ''}}"));
}

TEST_F(PbCodecTest, MapOrderDoesNotChangeBytes) {
  std::string a =
      lua.Run("return pb.tohex(pb.encode('zutest.AllTypes', {m_str_int = {z = 1, a = 2, m = 3}}))");
  zutest::AllTypes m;
  (*m.mutable_m_str_int())["a"] = 2;
  (*m.mutable_m_str_int())["m"] = 3;
  (*m.mutable_m_str_int())["z"] = 1;
  lua.SetBytes("want", Deterministic(m));
  EXPECT_EQ(a, lua.Run("return pb.tohex(want)"));
}

TEST_F(PbCodecTest, RequiredFieldsAreChecked) {
  EXPECT_NE(
      lua.Run("return pb.encode('zulegacy.Legacy', {name = 'x'})").find("missing required field(s): id"),
      std::string::npos);
  EXPECT_NE(lua.Run("return pb.encode('zulegacy.Legacy', {id = 1, part = {}})").find("part.key"),
            std::string::npos);
  zulegacy::Legacy partial;
  partial.set_name("x");
  lua.SetBytes("partial", partial.SerializePartialAsString());
  EXPECT_NE(lua.Run("return pb.decode('zulegacy.Legacy', partial)").find("missing required"),
            std::string::npos);
  zulegacy::Legacy full;
  full.set_id(3);
  full.add_packed_vals(1);
  full.add_packed_vals(2);
  full.add_plain_vals(4);
  lua.SetBytes("full", full.SerializeAsString());
  EXPECT_EQ(lua.Run("return pb.decode('zulegacy.Legacy', full)"),
            Table("{id = 3, packed_vals = {1, 2}, plain_vals = {4}}"));
  EXPECT_EQ(
      lua.Run(
          "return pb.tohex(pb.encode('zulegacy.Legacy', {id = 3, packed_vals = {1, 2}, plain_vals = {4}}))"),
      lua.Run("return pb.tohex(full)"));
}

// Scripts read a proto3 string field as whatever bytes it holds, valid UTF-8 or not.
TEST_F(PbCodecTest, StringFieldsCarryInvalidUtf8BothWaysAndSilently) {
  const std::string wire(
      "\x72\x03"
      "a\xff\xc3"  // f_string (14): a stray byte, a cut-short sequence
      "\xaa\x01\x02"
      "\xc0\x80"  // r_string (21): an overlong NUL
      "\xaa\x01\x01"
      "\x80"  //                a lone continuation byte
      "\x82\x02\x05"
      "\x08\x01\x12\x01\xfe",  // m_bool_str (32): true -> "\xfe"
      22);
  lua.SetBytes("wire", wire);
  testing::internal::CaptureStderr();
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "no_default_values"
    local t = pb.decode("zutest.AllTypes", wire)
    again = pb.encode("zutest.AllTypes", t)
    return { pb.tohex(t.f_string), pb.tohex(t.r_string[1]), pb.tohex(t.r_string[2]), #t.r_string,
             pb.tohex(t.m_bool_str[true]) })lua"),
            Table("{'61 FF C3', 'C0 80', '80', 2, 'FE'}"));
  EXPECT_EQ(lua.GetBytes("again"), wire);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PbCodecTest, StringFieldsStillReportTheirDeclaredType) {
  EXPECT_EQ(lua.Run("return {pb.field('zutest.AllTypes', 'f_string')}"),
            Table("{'f_string', 14, 'string', nil, 'optional'}"));
  EXPECT_EQ(lua.Run("return {pb.field('zutest.AllTypes', 'r_string')}"),
            Table("{'r_string', 21, 'string', nil, 'repeated'}"));
  EXPECT_EQ(lua.Run("return {pb.field('zutest.AllTypes', 'f_bytes')}"),
            Table("{'f_bytes', 15, 'bytes', nil, 'optional'}"));
  EXPECT_EQ(lua.Run("return {pb.field('zulegacy.Legacy', 'name')}"),
            Table("{'name', 2, 'string', 'anon', 'optional'}"));
  EXPECT_EQ(lua.Run("return pb.decode('zulegacy.Legacy', pb.encode('zulegacy.Legacy', {id = 1})).name"),
            "nil");
  EXPECT_EQ(lua.Run("return pb.defaults('zulegacy.Legacy').name"), "\"anon\"");
}

struct ErrorCase {
  const char* chunk;
  const char* message;  // part of the Lua error
};

TEST_F(PbCodecTest, BadInputRaisesClearErrors) {
  const ErrorCase cases[] = {
      {"pb.encode('zutest.Nope', {})", "type 'zutest.Nope' does not exist"},
      {"pb.decode('.zutest.Nope', '')", "type '.zutest.Nope' does not exist"},
      {"pb.encode('zutest.Inner', 5)", "table expected"},
      {"pb.encode('zutest.Inner', {id = {}})", "field 'zutest.Inner.id': integer expected, got table"},
      {"pb.encode('zutest.Inner', {id = 'abc'})", "field 'zutest.Inner.id': integer expected"},
      {"pb.encode('zutest.Inner', {label = {}})", "field 'zutest.Inner.label': string expected, got table"},
      {"pb.encode('zutest.AllTypes', {f_bool = 'yes'})", "boolean expected, got string"},
      {"pb.encode('zutest.AllTypes', {f_enum = 'PURPLE'})", "unknown value 'PURPLE' of enum '.zutest.Color'"},
      {"pb.encode('zutest.AllTypes', {f_inner = 3})", "field 'zutest.AllTypes.f_inner': table expected"},
      {"pb.encode('zutest.AllTypes', {r_int32 = 3})", "table expected, got number"},
      {"pb.encode('zutest.AllTypes', {f_int32 = 2^31})", "integer out of range"},
      {"pb.encode('zutest.AllTypes', {f_uint32 = -1})", "integer out of range"},
      {"pb.encode('zutest.AllTypes', {f_int64 = '#12x'})", "malformed integer string"},
      {"pb.encode('zutest.AllTypes', {f_double = 'x'})", "number expected"},
      {"pb.encode('zutest.AllTypes', {f_int32 = 0/0})", "non-finite"},
      {"local t = {name = 'a'}; t.parent = t; pb.encode('zutest.Tree', t)", "nested deeper than 100 levels"},
      {"pb.decode('zutest.Inner', '\\10\\5ab')", "malformed or truncated data"},
      {"pb.decode('zutest.Inner', '\\8')", "malformed or truncated data"},
      {"pb.decode('zutest.Inner', '\\255\\255\\255\\255\\255\\255\\255\\255\\255\\255\\255')",
       "malformed or truncated data"},
      {"pb.decode('zutest.Inner', {})", "string, pb.slice or pb.buffer expected"},
      {"pb.option('int64_as_binary')", "invalid option 'int64_as_binary'"},
  };
  for (const ErrorCase& c : cases) {
    std::string got = lua.Run(c.chunk);
    EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.chunk << " -> " << got;
    EXPECT_NE(got.find(c.message), std::string::npos) << c.chunk << " -> " << got;
  }
  // The state is still usable afterwards.
  EXPECT_EQ(lua.Run("return pb.decode('zutest.Inner', pb.encode('zutest.Inner', {id = 1}))"),
            Table("{id = 1, label = ''}"));
}

TEST_F(PbCodecTest, LuaErrorInsideEncodePassesThroughAndStateStaysUsable) {
  EXPECT_EQ(lua.Run(R"lua(
    local t = setmetatable({ id = 1 }, { __index = function(_, k) if k == "label" then error("boom") end end })
    local ok, err = pcall(pb.encode, "zutest.Inner", t)
    collectgarbage()
    return { ok, err:find("boom") ~= nil, pb.decode("zutest.Inner", pb.encode("zutest.Inner", { id = 2 })) })lua"),
            Table("{false, true, {id = 2, label = ''}}"));
}

TEST_F(PbCodecTest, DeepButLegalNestingDecodes) {
  zutest::Tree root;
  zutest::Tree* t = &root;
  for (int i = 0; i < 50; ++i) t = t->mutable_parent();
  t->set_name("top");
  lua.SetBytes("deep", root.SerializeAsString());
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "no_default_values"
    local t, n = pb.decode("zutest.Tree", deep), 0
    while t.parent do t, n = t.parent, n + 1 end
    return { n = n, name = t.name })lua"),
            Table("{n = 50, name = 'top'}"));
}

}  // namespace
