// The wire-format helpers: pb.buffer, pb.slice, pb.pack/pb.unpack, pb.conv, pb.io and the hex helpers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/temp_folder.h"
#include "pb_test_util.h"
#include "test_all.pb.h"

namespace {

class PbWireTest : public ::testing::Test {
 protected:
  std::string Table(const std::string& expr) { return lua.Run("return " + expr); }
  LuaPb lua;
};

struct FormatCase {
  const char* fmt;
  const char* value;  // Lua expression
  const char* hex;    // bytes written
  const char* back;   // Lua expression read back (the value when empty)
};

const FormatCase kFormats[] = {
    {"v", "300", "AC 02", ""},
    {"v", "'#18446744073709551615'", "FF FF FF FF FF FF FF FF FF 01", ""},
    {"i", "-1", "FF FF FF FF FF FF FF FF FF 01", ""},
    {"u", "4294967295", "FF FF FF FF 0F", ""},
    {"I", "'#-9223372036854775808'", "80 80 80 80 80 80 80 80 80 01", ""},
    {"U", "2^53", "80 80 80 80 80 80 80 10", ""},
    {"j", "-2", "03", ""},
    {"J", "'#-9007199254740993'", "81 80 80 80 80 80 80 20", ""},
    {"b", "true", "01", ""},
    {"b", "false", "00", ""},
    {"d", "-1", "FF FF FF FF", "4294967295"},
    {"x", "4000000000", "00 28 6B EE", ""},
    {"y", "-3", "FD FF FF FF", ""},
    {"q", "1", "01 00 00 00 00 00 00 00", ""},
    {"X", "'#18446744073709551615'", "FF FF FF FF FF FF FF FF", ""},
    {"Y", "-2", "FE FF FF FF FF FF FF FF", ""},
    {"f", "1.5", "00 00 C0 3F", ""},
    {"F", "-0.25", "00 00 00 00 00 00 D0 BF", ""},
    {"s", "'abc'", "03 61 62 63", ""},
};

TEST_F(PbWireTest, PackAndUnpackEachFormat) {
  for (const FormatCase& c : kFormats) {
    std::string chunk = std::string("local b = require('pb.buffer').new() b:pack('") + c.fmt + "', " +
                        c.value + ") return b:tohex()";
    EXPECT_EQ(lua.Run(chunk), lua.Run(std::string("return '") + c.hex + "'")) << c.fmt << " " << c.value;
    std::string back = std::string("local s = require('pb.slice').new(pb.fromhex('") + c.hex +
                       "')) return s:unpack('" + c.fmt + "')";
    EXPECT_EQ(lua.Run(back), lua.Run(std::string("return ") + (*c.back ? c.back : c.value))) << c.fmt;
    EXPECT_EQ(lua.Run(std::string("return pb.tohex(pb.pack('") + c.fmt + "', " + c.value + "))"),
              lua.Run(std::string("return '") + c.hex + "'"));
  }
}

TEST_F(PbWireTest, BufferBuildsAMessageTheGeneratedClassReads) {
  std::string got = lua.Run(R"lua(
    local buffer = require "pb.buffer"
    local b = buffer.new()
    -- field 3 (f_int32) varint, field 14 (f_string) bytes, field 17 (f_inner) nested with '(' ')'
    b:pack("vi", 3 * 8 + 0, -5)
    b:pack("vs", 14 * 8 + 2, "hi")
    b:pack("v(vv)", 17 * 8 + 2, 1 * 8, 42)
    msg = b:result()
    return #b)lua");
  zutest::AllTypes m;
  ASSERT_TRUE(m.ParseFromString(lua.GetBytes("msg")));
  EXPECT_EQ(m.f_int32(), -5);
  EXPECT_EQ(m.f_string(), "hi");
  EXPECT_EQ(m.f_inner().id(), 42);
  EXPECT_EQ(got, std::to_string(m.ByteSizeLong()));
}

TEST_F(PbWireTest, SliceWalksNestedFields) {
  zutest::AllTypes m;
  m.set_f_int32(7);
  m.mutable_f_inner()->set_id(9);
  m.mutable_f_inner()->set_label("ab");
  m.set_f_bool(true);
  lua.SetBytes("msg", m.SerializeAsString());
  EXPECT_EQ(lua.Run(R"lua(
    local slice = require "pb.slice"
    local s = slice.new(msg)
    local out = {}
    out.first = { s:unpack("vv") }           -- tag 3<<3, 7
    out.tag = s:unpack("v")                  -- f_bool
    out.flag = s:unpack("b")
    out.inner_tag = s:unpack("v")
    s:enter()
    out.level = s:level()
    out.inner = { s:unpack("vvvs") }
    out.at_end = s:unpack("v")
    out.pos = s:unpack("@")
    s:leave()
    out.after = #s
    out.level_after = s:level()
    return out)lua"),
            Table("{first = {24, 7}, tag = 104, flag = true, inner_tag = 138, level = 1,"
                  " inner = {8, 9, 18, 'ab'}, pos = 7, after = 0, level_after = 0}"));
}

TEST_F(PbWireTest, SlicePositionsAndRanges) {
  EXPECT_EQ(lua.Run(R"lua(
    local s = require("pb.slice").new("\1\2\3\4\5\6", 2, 5)   -- "\2\3\4\5"
    local r = {}
    r.len = #s
    r.a = { s:unpack("@v@") }
    s:unpack("*", 4)
    r.b = { s:unpack("v") }
    s:unpack("+", -3)
    r.c = { s:unpack("v") }
    r.hex = s:tohex()
    r.part = s:result(2, 3)
    s:enter(2, 3)
    r.inner = { s:unpack("vvv") }
    r.levels = { s:level(0) }
    s:leave()
    return r)lua"),
            Table("{len = 4, a = {1, 2, 2}, b = {5}, c = {3}, hex = '02 03 04 05', part = '\\3\\4',"
                  " inner = {3, 4}, levels = {3, 1, 4}}"));
}

TEST_F(PbWireTest, MalformedWireRaisesErrors) {
  const char* cases[][2] = {
      {"require('pb.slice').new('\\128'):unpack('v')", "invalid or truncated value at offset 1"},
      {"require('pb.slice').new('\\5ab'):unpack('s')", "unpack 's'"},
      {"require('pb.slice').new('\\1\\2'):unpack('d')", "unpack 'd'"},
      {"require('pb.slice').new('abc'):unpack('c', 5)", "unpack 'c'"},
      {"require('pb.slice').new('abc'):unpack('*', 9)", "position out of the current view"},
      {"require('pb.slice').new('abc'):unpack('z')", "invalid format character 'z'"},
      {"require('pb.slice').new('\\9a'):enter()", "no length-delimited value"},
      {"require('pb.buffer').new():pack('v', {})", "integer expected, got table"},
      {"require('pb.buffer').new():pack('i', 2^40)", "integer out of range"},
      {"require('pb.buffer').new():pack('(v', 1)", "unbalanced '('"},
      {"require('pb.buffer').new():pack('v')", "missing argument"},
      {"pb.unpack('\\255\\255\\255\\255\\255\\255\\255\\255\\255\\255\\1', 'v')",
       "invalid or truncated value"},
      {"pb.fromhex('abc')", "odd number of hex digits"},
  };
  for (const auto& c : cases) {
    std::string got = lua.Run(c[0]);
    EXPECT_NE(got.find(c[1]), std::string::npos) << c[0] << " -> " << got;
  }
  // A failed pack leaves the buffer as it was; a failed unpack leaves the position.
  EXPECT_EQ(lua.Run(R"lua(
    local b = require("pb.buffer").new("x")
    pcall(b.pack, b, "vv", 1, {})
    local s = require("pb.slice").new("\1\128")
    pcall(s.unpack, s, "vv")
    return { b:result(), #s })lua"),
            Table("{'x', 2}"));
}

TEST_F(PbWireTest, BufferResetAndRanges) {
  EXPECT_EQ(
      lua.Run(R"lua(
    local buffer = require "pb.buffer"
    local b = buffer("ab", "cd")
    local r = { whole = b:result(), tail = b:result(-2), hex = b:tohex(2, 3), len = #b }
    b:reset("z")
    r.reset = b:result()
    r.via_pb = pb.result(b)
    r.str = tostring(b):match("^pb.Buffer") ~= nil
    return r)lua"),
      Table("{whole = 'abcd', tail = 'cd', hex = '62 63', len = 4, reset = 'z', via_pb = 'z', str = true}"));
}

TEST_F(PbWireTest, ConvMatchesTheWireRules) {
  EXPECT_EQ(lua.Run(R"lua(
    local conv = require "pb.conv"
    return {
      conv.encode_int32(-1), conv.decode_int32(4294967295), conv.encode_uint32(5), conv.decode_uint32("#4294967297"),
      conv.encode_sint32(-1), conv.decode_sint32(3), conv.encode_sint64("#-9007199254740993"),
      conv.decode_sint64("#18014398509481985"), conv.encode_int64(-1), conv.decode_int64("#0xffffffffffffffff"),
      conv.encode_float(1.0), conv.decode_float(1069547520), conv.encode_double(1.0),
      conv.decode_double("#4607182418800017408"), conv.encode_uint64(2^53), conv.decode_uint64("#9007199254740993"),
    })lua"),
            Table("{4294967295, -1, 5, 1, 1, -2, '#18014398509481985', '#-9007199254740993', "
                  "'#18446744073709551615', -1,"
                  " 1065353216, 1.5, '#4607182418800017408', 1, 9007199254740992, '#9007199254740993'}"));
}

TEST_F(PbWireTest, IoDumpsAndReadsBinaryFiles) {
  fixtures::TempFolder temp;
  const std::filesystem::path& dir = temp.path();
  lua.SetBytes("path", (dir / "data.bin").string());
  lua.SetBytes("missing", (dir / "none.bin").string());
  EXPECT_EQ(lua.Run(R"lua(
    local io = require "pb.io"
    local ok = io.dump(path, "\0\1", "\255")
    local back = io.read(path)
    local none, msg = io.read(missing)
    return { ok = ok, hex = pb.tohex(back), none = none == nil, msg = msg:find("none.bin") ~= nil })lua"),
            Table("{ok = true, hex = '00 01 FF', none = true, msg = true}"));
}

// Points standard input and output at files for as long as it lives.
class StandardStreamsRedirect {
 public:
  StandardStreamsRedirect(const std::filesystem::path& in, const std::filesystem::path& out) {
    std::fflush(stdout);
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    int inFd = open(in.c_str(), O_RDONLY);
    int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ok_ = savedIn_ >= 0 && savedOut_ >= 0 && inFd >= 0 && outFd >= 0 && dup2(inFd, STDIN_FILENO) >= 0 &&
          dup2(outFd, STDOUT_FILENO) >= 0;
    if (inFd >= 0) close(inFd);
    if (outFd >= 0) close(outFd);
  }
  ~StandardStreamsRedirect() {
    std::fflush(stdout);
    Restore(savedIn_, STDIN_FILENO);
    Restore(savedOut_, STDOUT_FILENO);
    std::clearerr(stdin);
  }
  StandardStreamsRedirect(const StandardStreamsRedirect&) = delete;
  StandardStreamsRedirect& operator=(const StandardStreamsRedirect&) = delete;
  bool ok() const { return ok_; }

 private:
  static void Restore(int saved, int target) {
    if (saved < 0) return;
    dup2(saved, target);
    close(saved);
  }

  int savedIn_ = -1;
  int savedOut_ = -1;
  bool ok_ = false;
};

TEST_F(PbWireTest, IoReadsStandardInputWithoutANameAndWritesStandardOutput) {
  fixtures::TempFolder temp;
  const std::filesystem::path in = temp.path() / "stdin.bin";
  const std::filesystem::path out = temp.path() / "stdout.bin";
  std::ofstream(in, std::ios::binary) << std::string("\0\1\xff\0", 4);
  std::string got;
  {
    StandardStreamsRedirect redirect(in, out);
    ASSERT_TRUE(redirect.ok());
    got = lua.Run(R"lua(
      local io = require "pb.io"
      local data = io.read()
      local ok = io.write("a\0", require("pb.buffer").new("b"))
      return { hex = pb.tohex(data), ok = ok })lua");
  }
  EXPECT_EQ(got, Table("{hex = '00 01 FF 00', ok = true}"));
  EXPECT_EQ(ReadFileBytes(out.string()), std::string("a\0b", 3));
}

}  // namespace
