// pb.encode and pb.decode against the generated C++ classes over seeded random messages of every field
// kind: the bytes pb.encode writes for a decoded table are the generated class's bytes, decoding them
// again gives the same table on every decode road (plain, with hooks, into a given table), merged and
// unknown input reads as libprotobuf reads it, and a cut-short message fails exactly where the
// generated class fails.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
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

// Random values biased to the edges of each type.
class Gen {
 public:
  explicit Gen(uint32_t seed) : rng_(seed) {}

  bool Coin(int percent = 50) { return static_cast<int>(rng_() % 100) < percent; }
  int Count(int max) { return static_cast<int>(rng_() % static_cast<uint32_t>(max + 1)); }

  template <typename T>
  T Int() {
    using L = std::numeric_limits<T>;
    const T edges[] = {
        0, 1, static_cast<T>(-1), L::min(), L::max(), static_cast<T>(127), static_cast<T>(300)};
    if (Coin(60)) return edges[rng_() % std::size(edges)];
    uint64_t bits = static_cast<uint64_t>(rng_()) << 32 | rng_();
    if (Coin(50)) bits >>= rng_() % 64;  // short values as often as long ones
    return static_cast<T>(bits);
  }

  // No NaN: LuaJIT keeps one NaN, so a NaN's payload would not survive.
  double Double() {
    const double edges[] = {0.0, -0.0, 1.5, -2.25, 1e300, -1e-300, 5e-324, HUGE_VAL, -HUGE_VAL, 0.1};
    if (Coin(60)) return edges[rng_() % std::size(edges)];
    for (;;) {
      uint64_t bits = static_cast<uint64_t>(rng_()) << 32 | rng_();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      if (!std::isnan(d)) return d;
    }
  }

  float Float() {
    float f = static_cast<float>(Double());
    return std::isnan(f) ? 0.5f : f;
  }

  // Valid UTF-8, as the generated class requires of proto3 strings.
  std::string Text() {
    static const char* const kPieces[] = {
        "a", "Z", "0", " ", "-", "\xc3\xa9", "\xe6\xbc\xa2", "\xf0\x9f\x8e\xb2"};
    std::string s;
    for (int i = Count(6); i > 0; --i) s += kPieces[rng_() % std::size(kPieces)];
    return s;
  }

  std::string Bytes() {
    std::string s;
    for (int i = Count(8); i > 0; --i) s += static_cast<char>(rng_() & 0xff);
    return s;
  }

 private:
  std::mt19937 rng_;
};

void RandomInner(Gen& g, zutest::Inner* m) {
  if (g.Coin()) m->set_id(g.Int<int32_t>());
  if (g.Coin()) m->set_label(g.Text());
}

zutest::Color RandomColor(Gen& g) {
  // 5 is no value of the enum: proto3 keeps it as a number.
  const int values[] = {0, 1, 2, 5};
  return static_cast<zutest::Color>(values[g.Count(3)]);
}

zutest::AllTypes RandomAllTypes(Gen& g) {
  zutest::AllTypes m;
  if (g.Coin()) m.set_f_double(g.Double());
  if (g.Coin()) m.set_f_float(g.Float());
  if (g.Coin()) m.set_f_int32(g.Int<int32_t>());
  if (g.Coin()) m.set_f_int64(g.Int<int64_t>());
  if (g.Coin()) m.set_f_uint32(g.Int<uint32_t>());
  if (g.Coin()) m.set_f_uint64(g.Int<uint64_t>());
  if (g.Coin()) m.set_f_sint32(g.Int<int32_t>());
  if (g.Coin()) m.set_f_sint64(g.Int<int64_t>());
  if (g.Coin()) m.set_f_fixed32(g.Int<uint32_t>());
  if (g.Coin()) m.set_f_fixed64(g.Int<uint64_t>());
  if (g.Coin()) m.set_f_sfixed32(g.Int<int32_t>());
  if (g.Coin()) m.set_f_sfixed64(g.Int<int64_t>());
  if (g.Coin()) m.set_f_bool(g.Coin());
  if (g.Coin()) m.set_f_string(g.Text());
  if (g.Coin()) m.set_f_bytes(g.Bytes());
  if (g.Coin()) m.set_f_enum(RandomColor(g));
  if (g.Coin()) RandomInner(g, m.mutable_f_inner());
  for (int i = g.Count(4); i > 0; --i) m.add_r_int32(g.Int<int32_t>());
  for (int i = g.Count(3); i > 0; --i) m.add_r_string(g.Text());
  for (int i = g.Count(3); i > 0; --i) RandomInner(g, m.add_r_inner());
  for (int i = g.Count(3); i > 0; --i) m.add_r_sint64(g.Int<int64_t>());
  for (int i = g.Count(3); i > 0; --i) m.add_r_enum(RandomColor(g));
  for (int i = g.Count(3); i > 0; --i) m.add_r_double(g.Double());
  for (int i = g.Count(4); i > 0; --i) (*m.mutable_m_str_int())[g.Text()] = g.Int<int32_t>();
  for (int i = g.Count(3); i > 0; --i) RandomInner(g, &(*m.mutable_m_int_inner())[g.Int<int64_t>()]);
  for (int i = g.Count(2); i > 0; --i) (*m.mutable_m_bool_str())[g.Coin()] = g.Text();
  switch (g.Count(3)) {
    case 1:
      m.set_c_num(g.Int<int32_t>());
      break;
    case 2:
      m.set_c_text(g.Text());
      break;
    case 3:
      RandomInner(g, m.mutable_c_inner());
      break;
    default:
      break;
  }
  if (g.Coin()) m.set_o_int32(g.Int<int32_t>());
  return m;
}

zulegacy::Legacy RandomLegacy(Gen& g) {
  zulegacy::Legacy m;
  m.set_id(g.Int<int32_t>());
  if (g.Coin()) m.set_name(g.Text());
  if (g.Coin()) m.set_level(g.Coin() ? zulegacy::LOW : zulegacy::HIGH);
  if (g.Coin()) m.set_big(g.Int<int64_t>());
  for (int i = g.Count(4); i > 0; --i) m.add_packed_vals(g.Int<int32_t>());
  for (int i = g.Count(4); i > 0; --i) m.add_plain_vals(g.Int<int32_t>());
  if (g.Coin()) m.set_flag(g.Coin());
  if (g.Coin()) m.mutable_part()->set_key(g.Text());
  return m;
}

// Fields of numbers no type declares, of every wire type, a group among them.
const char kUnknownBytes[] =
    "\x98\x06\x07"                               // 99: varint
    "\x92\x06\x02zz"                             // 98: length-delimited
    "\x8d\x06\x01\x02\x03\x04"                   // 97: fixed32
    "\x81\x06\x01\x02\x03\x04\x05\x06\x07\x08"   // 96: fixed64
    "\xfb\x05\x08\x01\xa3\x06\xa4\x06\xfc\x05";  // 95: a group holding a varint and an empty group 100
const std::string kUnknown(kUnknownBytes, sizeof kUnknownBytes - 1);

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The generated class's reading of `bytes` (unknown fields dropped, as pb.decode drops them), written
// again: what pb.encode must write for the table pb.decode gives.
template <typename M>
std::string Expected(const std::string& bytes) {
  M m;
  EXPECT_TRUE(m.ParseFromString(bytes));
  m.DiscardUnknownFields();
  return Deterministic(m);
}

const char* kChecks = R"lua(
  pb.option("int64_as_string", "no_default_values")
  -- An identity hook, so that hooked decodes run one.
  pb.hook("zutest.Inner", function(t) end)
  function check(ty, bytes)
    local t = pb.decode(ty, bytes)
    again = pb.encode(ty, t)
    local back = ser(pb.decode(ty, again))
    pb.option("enable_hooks")
    local hooked = ser(pb.decode(ty, bytes))
    pb.option("disable_hooks")
    local into = ser(pb.decode(ty, bytes, {}))
    local want = ser(t)
    if back ~= want then return "round trip: " .. back .. " ~= " .. want end
    if hooked ~= want then return "with hooks: " .. hooked .. " ~= " .. want end
    if into ~= want then return "into a table: " .. into .. " ~= " .. want end
    return "ok"
  end
  function prefixes(ty, bytes)
    local out = {}
    for n = 0, #bytes do out[#out + 1] = pcall(pb.decode, ty, bytes:sub(1, n)) and "1" or "0" end
    return table.concat(out)
  end
)lua";

class PbDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lua.LoadSet("test_all.pb"));
    ASSERT_TRUE(lua.LoadSet("test_legacy.pb"));
    ASSERT_EQ(lua.Run(std::string(kChecks) + " return true"), "true");
  }

  // Decodes `bytes` as `type` every way and encodes the table again; the bytes must be `want`.
  void Check(const std::string& type, const std::string& bytes, const std::string& want,
             const std::string& what) {
    lua.SetBytes("input", bytes);
    EXPECT_EQ(lua.Run("return check('" + type + "', input)"), "\"ok\"") << what;
    EXPECT_EQ(lua.GetBytes("again"), want) << what;
  }

  // Whether the generated class reads `n` bytes (quietly: libprotobuf logs what it refuses).
  template <typename M>
  static bool Parses(const std::string& bytes, size_t n) {
    google::protobuf::LogSilencer quiet;
    M m;
    return m.ParsePartialFromArray(bytes.data(), static_cast<int>(n)) && m.IsInitialized();
  }

  template <typename M>
  void CheckPrefixes(const std::string& type, const std::string& bytes, const std::string& what) {
    std::string want;
    for (size_t n = 0; n <= bytes.size(); ++n) want += Parses<M>(bytes, n) ? '1' : '0';
    lua.SetBytes("input", bytes);
    EXPECT_EQ(lua.Run("return prefixes('" + type + "', input)"), "\"" + want + "\"") << what;
  }

  LuaPb lua;
};

TEST_F(PbDifferentialTest, RandomMessagesEncodeToTheGeneratedBytesAndRoundTrip) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Gen g(seed);
    std::string what = "seed " + std::to_string(seed);
    std::string all = Deterministic(RandomAllTypes(g));
    Check("zutest.AllTypes", all, all, what);
    std::string legacy = Deterministic(RandomLegacy(g));
    Check("zulegacy.Legacy", legacy, legacy, what);
  }
}

// Messages one after another read as one: sub-messages merge, arrays append, the later scalar and oneof
// member win (a oneof sub-message set again after another member starts afresh).
TEST_F(PbDifferentialTest, ConcatenatedMessagesMergeAsLibprotobufMergesThem) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    Gen g(seed);
    std::string what = "seed " + std::to_string(seed);
    std::string all;
    for (int i = 0; i < 3; ++i) all += Deterministic(RandomAllTypes(g));
    Check("zutest.AllTypes", all, Expected<zutest::AllTypes>(all), what);
    std::string legacy = Deterministic(RandomLegacy(g)) + Deterministic(RandomLegacy(g));
    Check("zulegacy.Legacy", legacy, Expected<zulegacy::Legacy>(legacy), what);
  }
}

TEST_F(PbDifferentialTest, MalformedInputFailsAsTheGeneratedClassFails) {
  const std::string cases[] = {
      std::string("\xa2\x01\x02\x01\x80", 5),      // r_int32 packed: the last varint cut short
      std::string("\xca\x01\x03\x00\x00\x00", 6),  // r_double packed: not a whole double
      std::string("\x18\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12),  // f_int32: an 11-byte varint
      std::string("\x00\x01", 2),                                           // field number 0
      std::string("\x0e\x01", 2),                                           // wire type 6
      std::string("\xfb\x05\x08\x01", 4),                                   // a group without its end
      std::string("\xfb\x05\xf4\x05", 4),              // a group ended by another number's end tag
      std::string("\x0c", 1),                          // an end tag outside any group
      std::string("\x8a\x01\x03\x08\x01", 5),          // f_inner longer than the data
      std::string("\x8a\x01\x02\x0a\x05", 5),          // a label inside f_inner longer than f_inner
      std::string("\xf2\x01\x04\x0a\x01\x61\x10", 7),  // a map entry cut inside its value
  };
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(Parses<zutest::AllTypes>(bytes, bytes.size()));
    lua.SetBytes("input", bytes);
    EXPECT_NE(lua.Run("return pb.decode('zutest.AllTypes', input)").find("malformed or truncated"),
              std::string::npos)
        << lua.Run("return pb.tohex(input)");
    // The checked road (hooks on) refuses it too.
    EXPECT_NE(lua.Run("pb.option 'enable_hooks' local ok, e = pcall(pb.decode, 'zutest.AllTypes', input) "
                      "pb.option 'disable_hooks' return e")
                  .find("malformed or truncated"),
              std::string::npos);
  }
}

TEST_F(PbDifferentialTest, UnknownFieldsAndUnknownClosedEnumValuesAreDropped) {
  Gen g(7);
  zutest::AllTypes all = RandomAllTypes(g);
  all.mutable_f_inner()->set_id(4);
  // Unknown fields at the top, between known ones and inside a sub-message.
  std::string inner = Deterministic(all.f_inner()) + kUnknown;
  std::string bytes =
      kUnknown + Deterministic(all) + kUnknown + "\x8a\x01" + static_cast<char>(inner.size()) + inner;
  Check("zutest.AllTypes", bytes, Expected<zutest::AllTypes>(bytes), "unknown fields");
  // level = 7 names no Level value: libprotobuf keeps it as an unknown field, read and written.
  zulegacy::Legacy legacy = RandomLegacy(g);
  std::string closed = Deterministic(legacy) + std::string("\x18\x07", 2);
  Check("zulegacy.Legacy", closed, Expected<zulegacy::Legacy>(closed), "closed enum");
  zulegacy::Legacy want;
  want.set_id(1);
  want.set_flag(true);
  want.mutable_unknown_fields()->AddVarint(3, 7);
  EXPECT_EQ(lua.Run("return pb.tohex(pb.encode('zulegacy.Legacy', {id = 1, level = 7, flag = true}))"),
            lua.Run("return pb.tohex(pb.fromhex('" + Hex(want.SerializeAsString()) + "'))"));
}

TEST_F(PbDifferentialTest, CutShortMessagesFailWhereTheGeneratedClassFails) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Gen g(seed);
    std::string what = "seed " + std::to_string(seed);
    CheckPrefixes<zutest::AllTypes>("zutest.AllTypes", Deterministic(RandomAllTypes(g)), what);
    CheckPrefixes<zulegacy::Legacy>("zulegacy.Legacy", Deterministic(RandomLegacy(g)), what);
  }
}

}  // namespace
