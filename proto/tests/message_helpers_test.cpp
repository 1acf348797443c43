// The helpers beside the generated classes: equality and hash with unknown
// fields, the JSON text of log lines, reply parsing with text that is not
// UTF-8, and clean failure on truncated and mutated bytes.
#include "proto/message_helpers.h"

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/wire_format_lite.h>
#include <gtest/gtest.h>

#include "proto/logsrv_api.pb.h"
#include "proto/logsrv_db.pb.h"
#include "proto/nmx_db.pb.h"
#include "proto/struct.pb.h"
#include "proto/table.pb.h"

namespace {

namespace p = zuvanti::tessel::proto;
using google::protobuf::Message;

std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

const std::string kMinusOne = B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});

// A login response with a bit of everything: nested records, repeated
// records, a negative number, 64-bit numbers, an enumeration.
p::LogSrvLoginRsp RichLoginRsp() {
  p::LogSrvLoginRsp r;
  r.mutable_head()->set_code(-1);
  r.mutable_head()->set_msg("bad token");
  r.set_svrtimestamp(1700000000123);
  r.set_uploadseq(42);
  r.mutable_cfg()->set_pullinterval(60000);
  r.mutable_cfg()->set_appid("app");
  r.set_accesstoken("tok");
  auto* task = r.add_networkdetecttasklist();
  task->set_detecttype(p::DetectTypeHTTPGet);
  task->set_expiretimesrv(99);
  r.add_networkdetecttasklist()->set_dstlist("a,b");
  r.mutable_reportcfg()->set_proto(p::NetworkProtoKCP);
  r.add_reqfixcfg()->set_urlprefix("https://x/");
  return r;
}

// ---- unknown fields ---------------------------------------------------------

TEST(MessageUnknownFields, KeptThroughDecodeCopyMergeAndReencode) {
  // Field 9 (varint), field 20 (fixed64) and field 7 (fixed32) are not
  // declared in RspHead; Code arrives between them.
  const std::string input = B({0x48, 0x05, 0xA1, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x08, 0x03, 0x3D, 9, 9, 9, 9});
  const auto head = p::Parse<p::RspHead>(input);
  EXPECT_EQ(head.code(), 3);
  EXPECT_EQ(head.GetReflection()->GetUnknownFields(head).field_count(), 3);
  // Declared fields first, then the unknown ones in arrival order.
  EXPECT_EQ(head.SerializeAsString(),
            B({0x08, 0x03, 0x48, 0x05, 0xA1, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x3D, 9, 9, 9, 9}));

  p::RspHead copy(head);
  EXPECT_EQ(copy.SerializeAsString(), head.SerializeAsString());
  p::RspHead merged;
  merged.set_msg("m");
  merged.MergeFrom(head);
  EXPECT_EQ(merged.code(), 3);
  EXPECT_EQ(merged.msg(), "m");
  EXPECT_EQ(merged.GetReflection()->GetUnknownFields(merged).field_count(), 3);
}

TEST(MessageUnknownFields, DeclaredNumberWithWrongWireTypeIsKeptAsUnknown) {
  // Code (field 1) arrives length-delimited, Msg (field 2) as a varint.
  const auto head = p::Parse<p::RspHead>(B({0x0A, 0x01, 0x41, 0x10, 0x07}));
  EXPECT_EQ(head.code(), 0);
  EXPECT_EQ(head.msg(), "");
  const auto& unknown = head.GetReflection()->GetUnknownFields(head);
  ASSERT_EQ(unknown.field_count(), 2);
  EXPECT_EQ(unknown.field(0).number(), 1);
  EXPECT_EQ(unknown.field(0).type(), google::protobuf::UnknownField::TYPE_LENGTH_DELIMITED);
  EXPECT_EQ(head.SerializeAsString(), B({0x0A, 0x01, 0x41, 0x10, 0x07}));
  EXPECT_FALSE(head == p::RspHead());
}

TEST(MessageUnknownFields, UnknownEnumNumbersAreKeptInTheField) {
  const auto rsp = p::Parse<p::LogSrvVerifyDeviceIDRsp>(B({0x10, 0x07}));
  EXPECT_EQ(static_cast<int>(rsp.verifyresult()), 7);
  EXPECT_TRUE(rsp.GetReflection()->GetUnknownFields(rsp).empty());
  EXPECT_EQ(rsp.SerializeAsString(), B({0x10, 0x07}));
  EXPECT_EQ(p::ToString(rsp), R"({"VerifyResult":7})");
}

// ---- equality and hash ------------------------------------------------------

struct EqualityCase {
  const char* name;
  std::string a;  // encodings of two LogSrvLoginRsp
  std::string b;
  bool equal;
};

TEST(MessageEquality, EqualityAndHashAgreeOverEncodings) {
  const std::string rich = RichLoginRsp().SerializeAsString();
  const std::vector<EqualityCase> cases = {
      {"two new messages", "", "", true},
      {"the same fields in another order", B({0x10, 0x01, 0x2A, 0x01, 0x74}),
       B({0x2A, 0x01, 0x74, 0x10, 0x01}), true},
      {"a default written explicitly", B({0x10, 0x00}), "", true},
      {"differ only in an unknown field", B({0x10, 0x01, 0x78, 0x01}), B({0x10, 0x01}), false},
      {"differ only in an unknown field's value", B({0x78, 0x01}), B({0x78, 0x02}), false},
      {"differ only in an unknown field's wire type", B({0x78, 0x01}), B({0x7D, 1, 0, 0, 0}), false},
      {"unknown fields of different numbers in another order", B({0x78, 0x01, 0x80, 0x01, 0x02}),
       B({0x80, 0x01, 0x02, 0x78, 0x01}), true},
      {"one unknown number twice, values in another order", B({0x78, 0x01, 0x78, 0x02}),
       B({0x78, 0x02, 0x78, 0x01}), false},
      {"an unknown field inside a nested record", B({0x0A, 0x02, 0x78, 0x01}), B({0x0A, 0x00}), false},
      {"head absent against head present and empty", "", B({0x0A, 0x00}), false},
      {"list order", B({0x42, 0x02, 0x0A, 0x00, 0x42, 0x03, 0x0A, 0x01, 0x61}),
       B({0x42, 0x03, 0x0A, 0x01, 0x61, 0x42, 0x02, 0x0A, 0x00}), false},
      {"a rich response against its own encoding", rich, rich, true},
      {"a rich response against one with one more unknown field", rich, rich + B({0xF8, 0x01, 0x01}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = p::Parse<p::LogSrvLoginRsp>(c.a);
    const auto b = p::Parse<p::LogSrvLoginRsp>(c.b);
    EXPECT_EQ(p::Equals(a, b), c.equal);
    EXPECT_EQ(p::Equals(b, a), c.equal);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(a != b, !c.equal);
    if (c.equal) {
      EXPECT_EQ(p::GetHashCode(a), p::GetHashCode(b));
    }
  }
}

TEST(MessageEquality, DifferentTypesWithTheSameBytesAreUnequal) {
  p::AppConfigAry plain;
  plain.add_ary()->set_appid("a");
  const auto prefixed = p::Parse<p::LogSrvAppConfigAry>(plain.SerializeAsString());
  EXPECT_FALSE(p::Equals(plain, prefixed));
  EXPECT_FALSE(p::Equals(p::LogSrvQueryLastSeqReq(), p::LogSrvUploadFileReq()));
  EXPECT_TRUE(p::Equals(plain, plain));
}

TEST(MessageEquality, CopiesAreEqualAndHashAlike) {
  const auto original = RichLoginRsp();
  auto copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_EQ(p::GetHashCode(copy), p::GetHashCode(original));
  copy.mutable_reportcfg()->set_maxdelay(1);
  EXPECT_NE(copy, original);
}

TEST(MessageEquality, UsableAsKeysOfUnorderedSets) {
  std::unordered_set<p::RspHead, p::MessageHash, p::MessageEqual> heads;
  p::RspHead a;
  a.set_code(1);
  p::RspHead b = a;
  p::RspHead c = p::Parse<p::RspHead>(B({0x08, 0x01, 0x18, 0x01}));  // same Code, one unknown field
  heads.insert(a);
  heads.insert(b);
  heads.insert(c);
  EXPECT_EQ(heads.size(), 2u);
}

// ---- JSON text --------------------------------------------------------------

TEST(MessageJsonText, ShowsLongNumbersQuotedEnumsByNameBytesInBase64AndNestedRecords) {
  EXPECT_EQ(
      p::ToString(RichLoginRsp()),
      R"({"Head":{"Code":-1,"Msg":"bad token"},"SvrTimeStamp":"1700000000123","UploadSeq":"42",)"
      R"("Cfg":{"PullInterval":"60000","AppID":"app"},"AccessToken":"tok",)"
      R"("NetworkDetectTaskList":[{"DetectType":"DetectTypeHTTPGet","ExpireTimeSrv":"99"},{"DstList":"a,b"}],)"
      R"("ReportCfg":{"Proto":"NetworkProtoKCP"},"ReqFixCfg":[{"URLPrefix":"https://x/"}]})");

  p::DBSession session;
  session.set_nonce(B({0x01, 0x02, 0xFF}));
  session.set_logintime(-5);
  EXPECT_EQ(p::ToString(session), R"({"LoginTime":"-5","Nonce":"AQL/"})");

  p::DeviceInfo device;
  device.set_ostype(p::OSTypeAndroid);
  device.set_sdkint(4000000000u);
  device.mutable_screeninfo()->set_hascutout(true);
  device.mutable_memoryinfo();
  EXPECT_EQ(
      p::ToString(device),
      R"({"OSType":"OSTypeAndroid","SDKInt":4000000000,"ScreenInfo":{"HasCutout":true},"MemoryInfo":{}})");
}

TEST(MessageJsonText, NamesWithUnderscoresBecomeCamelCaseAndUnknownFieldsAreHidden) {
  auto req =
      p::Parse<p::LogSrvSetLogUserListReq>(B({0x08, 0x01, 0x12, 0x01, 0x78, 0x1A, 0x01, 0x61, 0x78, 0x05}));
  EXPECT_EQ(p::ToString(req), R"({"enable":true,"targetType":"x","userList":["a"]})");
  EXPECT_EQ(p::ToString(p::LogSrvVerifyDeviceIDRsp()), "{}");
  p::LogSrvVerifyDeviceIDRsp reject;
  reject.set_verifyresult(p::DeviceVerifyReject);
  EXPECT_EQ(p::ToString(reject), R"({"VerifyResult":"DeviceVerifyReject"})");
}

TEST(MessageJsonText, TextThatIsNotUtf8IsShownWithReplacementCharacters) {
  p::LogSrvLoginRsp rsp;
  rsp.mutable_head()->set_msg(
      "a\xFF"
      "b");
  EXPECT_EQ(p::ToString(rsp),
            "{\"Head\":{\"Msg\":\"a\xEF\xBF\xBD"
            "b\"}}");
  EXPECT_EQ(rsp.head().msg(),
            "a\xFF"
            "b")
      << "the message itself is not changed";
}

// ---- text that is not UTF-8 in replies ---------------------------------------

struct Utf8Case {
  const char* name;
  std::string in;
  std::string out;  // "" when `in` is valid
};

TEST(Utf8Repair, ReplacesEachMaximalIllFormedSubpart) {
  const std::string R = "\xEF\xBF\xBD";
  const std::vector<Utf8Case> cases = {
      {"ASCII", "abc", ""},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ""},
      {"a stray byte",
       "a\xFF"
       "b",
       "a" + R + "b"},
      {"a lone continuation byte", "\x80", R},
      {"GBK text: C4 alone, then E3 BA, then C3 cut short", "\xC4\xE3\xBA\xC3", R + R + R},
      {"a truncated sequence at the end", "x\xE2\x82", "x" + R},
      {"a truncated sequence in the middle", "\xE2\x82z", R + "z"},
      {"an overlong slash", "\xC0\xAF", R + R},
      {"an overlong three-byte form", "\xE0\x80\x80", R + R + R},
      {"a surrogate", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"a four-byte lead cut short by ASCII",
       "\xF0\x9F\x98"
       "A",
       R + "A"},
      {"valid text after a bad byte is kept", "\xFE\xC3\xA9", R + "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string repaired = "untouched";
    const bool changed = p::RepairUtf8(c.in, repaired);
    EXPECT_EQ(changed, !c.out.empty());
    if (changed) {
      EXPECT_EQ(repaired, c.out);
    }
  }
}

TEST(ReplyParsing, StringFieldsThatAreNotUtf8AreAcceptedWithReplacementCharacters) {
  const std::string R = "\xEF\xBF\xBD";
  // A login response whose head text is GBK: Code 5, Msg C4 E3, AccessToken "t".
  const auto rsp =
      p::Parse<p::LogSrvLoginRsp>(B({0x0A, 0x06, 0x08, 0x05, 0x12, 0x02, 0xC4, 0xE3, 0x2A, 0x01, 0x74}));
  EXPECT_EQ(rsp.head().code(), 5);
  EXPECT_EQ(rsp.head().msg(), R + R);
  EXPECT_EQ(rsp.accesstoken(), "t");

  // Repeated strings and records inside lists.
  const auto users = p::Parse<p::LogSrvSetLogUserListReq>(B({0x1A, 0x01, 0x61, 0x1A, 0x01, 0xFF}));
  ASSERT_EQ(users.user_list_size(), 2);
  EXPECT_EQ(users.user_list(1), R);
  const auto tasks = p::Parse<p::LogSrvPullRsp>(B({0x12, 0x03, 0x22, 0x01, 0x80}));
  EXPECT_EQ(tasks.networkdetecttasklist(0).dstlist(), R);
}

TEST(ReplyParsing, BytesFieldsAndUnknownFieldsAreNotTouched) {
  // Nonce is bytes; field 50 is undeclared and holds bytes that are not UTF-8.
  const std::string input = B({0x0A, 0x01, 0xFF, 0x92, 0x03, 0x01, 0xFF, 0xA2, 0x06, 0x02, 0xC4, 0xE3});
  const auto session = p::Parse<p::DBSession>(input);
  EXPECT_EQ(session.sessionid(), "\xEF\xBF\xBD");
  EXPECT_EQ(session.nonce(), B({0xC4, 0xE3}));
  const auto& unknown = session.GetReflection()->GetUnknownFields(session);
  ASSERT_EQ(unknown.field_count(), 1);
  EXPECT_EQ(unknown.field(0).length_delimited(), B({0xFF}));
}

TEST(ReplyParsing, ParseReplacesWhatTheMessageHeldBefore) {
  p::RspHead head;
  head.set_msg("old");
  p::ParseInto(B({0x08, 0x01}), head);
  EXPECT_EQ(head.code(), 1);
  EXPECT_EQ(head.msg(), "");
}

// ---- invalid input ----------------------------------------------------------

struct BadInputCase {
  const char* name;
  std::string bytes;
};

TEST(ReplyParsing, InvalidEncodingsFailCleanly) {
  const std::vector<BadInputCase> cases = {
      {"a varint cut short", B({0x08, 0x80})},
      {"a varint of eleven bytes", B({0x08}) + kMinusOne.substr(0, 9) + B({0xFF, 0xFF, 0x01})},
      {"wire type 6", B({0x0E, 0x00})},
      {"wire type 7", B({0x0F, 0x00})},
      {"field number 0", B({0x00, 0x01})},
      {"a length past the end", B({0x2A, 0x05, 0x61})},
      {"a nested length past the nested end", B({0x0A, 0x02, 0x12, 0x05, 0x61, 0x61})},
      {"a nested record that is not a record", B({0x0A, 0x01, 0x0F})},
      {"an end-group without a start", B({0x0C})},
      {"a group that never ends", B({0x7B, 0x08, 0x01})},
      {"bad UTF-8 and a cut varint", B({0x2A, 0x01, 0xFF, 0x10, 0x80})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p::LogSrvLoginRsp rsp;
    rsp.set_accesstoken("before");
    EXPECT_THROW(p::ParseInto(c.bytes, rsp), p::ProtocolError);
    EXPECT_EQ(rsp.ByteSizeLong(), 0u) << "nothing partly filled is left";
  }
}

// Offsets at which a top-level field of `bytes` ends.
std::set<std::size_t> FieldEnds(const std::string& bytes) {
  using google::protobuf::internal::WireFormatLite;
  google::protobuf::io::CodedInputStream in(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
  std::set<std::size_t> ends = {0};
  while (std::uint32_t tag = in.ReadTag()) {
    if (!WireFormatLite::SkipField(&in, tag)) break;
    ends.insert(static_cast<std::size_t>(in.CurrentPosition()));
  }
  return ends;
}

TEST(ReplyParsing, TruncatedBytesFailUnlessCutBetweenFields) {
  p::LogSrvVerifyDeviceIDRsp verify;
  verify.set_verifyresult(p::DeviceVerifyReject);
  verify.set_deviceid("device");
  verify.add_modifiedfields()->set_intval(-3);
  const p::LogSrvLoginRsp login = RichLoginRsp();
  const std::vector<const Message*> wholes = {&login, &verify};
  for (const Message* whole : wholes) {
    SCOPED_TRACE(whole->GetTypeName());
    const std::string bytes = whole->SerializeAsString();
    const auto ends = FieldEnds(bytes);
    ASSERT_EQ(*ends.rbegin(), bytes.size());
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      std::unique_ptr<Message> target(whole->New());
      const std::string prefix = bytes.substr(0, cut);
      if (ends.count(cut)) {
        EXPECT_NO_THROW(p::ParseInto(prefix, *target));
      } else {
        EXPECT_THROW(p::ParseInto(prefix, *target), p::ProtocolError);
        EXPECT_EQ(target->ByteSizeLong(), 0u);
      }
    }
  }
}

// Mutated inputs either decode into something that encodes and decodes
// again to an equal message, or fail with ProtocolError and leave nothing.
TEST(ReplyParsing, MutatedBytesDecodeOrFailCleanly) {
  std::mt19937 rng(20261226);
  std::vector<std::string> seeds = {RichLoginRsp().SerializeAsString()};
  {
    p::TaskStatus t;
    t.set_pkid(7);
    t.mutable_req()->add_msg_list()->set_title("title");
    t.mutable_param()->set_timestamp(-1);
    t.set_reqtext("r");
    seeds.push_back(t.SerializeAsString());
  }
  {
    p::EnumConfigAry e;
    auto* c = e.add_ary();
    c->set_enumtypename("T");
    c->add_enumitemary()->set_value(0xFFFFFFFFu);
    seeds.push_back(e.SerializeAsString());
  }
  int failures = 0;
  int successes = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[static_cast<std::size_t>(round) % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0:
          bytes[at] = static_cast<char>(rng());
          break;
        case 1:
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
          break;
        case 2:
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(rng()));
          break;
        default:
          bytes.erase(at, 1);
          break;
      }
    }
    std::vector<std::unique_ptr<Message>> targets;
    targets.push_back(std::make_unique<p::LogSrvLoginRsp>());
    targets.push_back(std::make_unique<p::TaskStatus>());
    targets.push_back(std::make_unique<p::EnumConfigAry>());
    for (const auto& target : targets) {
      try {
        p::ParseInto(bytes, *target);
        ++successes;
        const std::string again = target->SerializeAsString();
        std::unique_ptr<Message> reparsed(target->New());
        p::ParseInto(again, *reparsed);
        EXPECT_TRUE(p::Equals(*reparsed, *target)) << target->GetTypeName() << " round " << round;
        EXPECT_EQ(reparsed->SerializeAsString(), again);
      } catch (const p::ProtocolError&) {
        ++failures;
        EXPECT_EQ(target->ByteSizeLong(), 0u);
      }
    }
  }
  // Both outcomes occur, so the test exercises both paths.
  EXPECT_GT(failures, 100);
  EXPECT_GT(successes, 100);
}

}  // namespace
