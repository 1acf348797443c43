// Byte-exact encodings of the service-platform messages, one table per schema
// file: defaults write nothing, two-byte tags from field 16 on, negative
// int32 and enumeration values in ten bytes, present empty sub-messages, field
// order on output, repeated order; and what decoding makes of repeated,
// reordered, undeclared and wrongly typed fields.
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proto/enum.pb.h"
#include "proto/error.pb.h"
#include "proto/logsrv_api.pb.h"
#include "proto/logsrv_db.pb.h"
#include "proto/message_helpers.h"
#include "proto/nmx_api.pb.h"
#include "proto/nmx_db.pb.h"
#include "proto/struct.pb.h"
#include "proto/table.pb.h"

namespace {

namespace p = zuvanti::tessel::proto;
using google::protobuf::Message;

constexpr const char* kMinusOne = "FF FF FF FF FF FF FF FF FF 01";

std::string Bytes(std::string_view hex) {
  std::string out;
  int nibbles = 0;
  int value = 0;
  for (char c : hex) {
    if (c == ' ') continue;
    value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    if (++nibbles == 2) {
      out.push_back(static_cast<char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::string Cat(std::string a, std::string_view b) {
  return a + " " + std::string(b);
}

// A message built by hand and the bytes it must encode to. The bytes must
// also decode back to an equal message.
struct EncodeCase {
  std::string name;
  std::function<std::unique_ptr<Message>()> build;
  std::string hex;
};

template <class T>
EncodeCase Enc(std::string name, std::function<void(T&)> fill, std::string hex) {
  return {std::move(name),
          [fill] {
            auto m = std::make_unique<T>();
            fill(*m);
            return std::unique_ptr<Message>(std::move(m));
          },
          std::move(hex)};
}

// Bytes from a peer, what the decoded message must hold, and how it encodes again.
struct DecodeCase {
  std::string name;
  std::function<std::unique_ptr<Message>()> make;
  std::string input;
  std::function<void(const Message&)> check;
  std::string reencoded;
};

template <class T>
DecodeCase Dec(std::string name, std::string input, std::function<void(const T&)> check,
               std::string reencoded) {
  return {std::move(name), [] { return std::unique_ptr<Message>(std::make_unique<T>()); }, std::move(input),
          [check](const Message& m) { check(static_cast<const T&>(m)); }, std::move(reencoded)};
}

void RunCases(const std::vector<EncodeCase>& encodes, const std::vector<DecodeCase>& decodes) {
  for (const auto& c : encodes) {
    SCOPED_TRACE(c.name);
    const auto built = c.build();
    const std::string bytes = built->SerializeAsString();
    EXPECT_EQ(Hex(bytes), Hex(Bytes(c.hex)));
    EXPECT_EQ(built->ByteSizeLong(), bytes.size()) << "computed size";
    auto decoded = std::unique_ptr<Message>(built->New());
    p::ParseInto(bytes, *decoded);
    EXPECT_TRUE(p::Equals(*decoded, *built)) << decoded->ShortDebugString();
    EXPECT_EQ(decoded->SerializeAsString(), bytes);
  }
  for (const auto& c : decodes) {
    SCOPED_TRACE(c.name);
    auto decoded = c.make();
    p::ParseInto(Bytes(c.input), *decoded);
    c.check(*decoded);
    EXPECT_EQ(Hex(decoded->SerializeAsString()), Hex(Bytes(c.reencoded)));
    EXPECT_EQ(decoded->ByteSizeLong(), Bytes(c.reencoded).size());
  }
}

TEST(ProtoEncoding, EnumProtoValuesOnTheWire) {
  RunCases(
      {
          Enc<p::DeviceInfo>(
              "enum at zero writes nothing", [](auto& m) { m.set_ostype(p::OSTypeNone); }, ""),
          Enc<p::DeviceInfo>(
              "OSTypeAndroid", [](auto& m) { m.set_ostype(p::OSTypeAndroid); }, "08 02"),
          Enc<p::LogSrvVerifyDeviceIDReq>(
              "OSType of the verification request", [](auto& m) { m.set_ostype(p::OSTypeAndroid); }, "08 02"),
          Enc<p::LogSrvVerifyDeviceIDRsp>(
              "DeviceVerifyReject takes ten bytes",
              [](auto& m) { m.set_verifyresult(p::DeviceVerifyReject); }, Cat("10", kMinusOne)),
          Enc<p::RuntimeInfo>(
              "NetworkType", [](auto& m) { m.set_networktype(p::NetworkTypeMobile); }, "08 03"),
          Enc<p::NetworkDetectTaskConfig>(
              "NetworkDetectType, DataEncodeType and NetworkDetectFreq",
              [](auto& m) {
                m.set_detecttype(p::DetectTypeDNSResolve);
                m.set_senddatatype(p::DataEncodeTypeBase64);
                m.set_expectdatatype(p::DataEncodeTypeHex);
                m.set_detectfreq(p::NetworkDetectFreqTimer);
              },
              "18 32 38 02 50 03 60 04"),
          Enc<p::AppEvent>(
              "AppEventType", [](auto& m) { m.set_eventtype(p::AppEventTypeTag); }, "10 04"),
          Enc<p::ReportConfig>(
              "NetworkProto in ReportConfig", [](auto& m) { m.set_proto(p::NetworkProtoHTTP); }, "18 03"),
          Enc<p::EventReportConfig>(
              "NetworkProto in EventReportConfig", [](auto& m) { m.set_proto(p::NetworkProtoHTTP); },
              "10 03"),
          Enc<p::NmxConfig>(
              "NMX_PUSH_TYPE in NmxConfig", [](auto& m) { m.set_type(p::NMX_PUSH_TYPE_APN); }, "18 02"),
          Enc<p::NmxReportTokenReq>(
              "NMX_PUSH_TYPE in NmxReportTokenReq", [](auto& m) { m.set_push_type(p::NMX_PUSH_TYPE_FCM); },
              "20 01"),
          Enc<p::DBUserToken>(
              "NMX_STATUS and NMX_PUSH_TYPE",
              [](auto& m) {
                m.set_status(p::NMX_STATUS_UNINSTALL);
                m.set_type(p::NMX_PUSH_TYPE_APN);
              },
              "18 03 20 02"),
          Enc<p::TaskStatus>(
              "NMX_TASK_STATUS", [](auto& m) { m.set_status(p::NMX_TASK_STATUS_DONE); }, "40 03"),
      },
      {
          Dec<p::DeviceInfo>(
              "an OSType number without a name is kept", "08 07",
              [](const p::DeviceInfo& m) {
                EXPECT_EQ(static_cast<int>(m.ostype()), 7);
                EXPECT_EQ(m.GetReflection()->GetUnknownFields(m).field_count(), 0);
              },
              "08 07"),
          Dec<p::LogSrvVerifyDeviceIDRsp>(
              "ten-byte reject decodes to -1", Cat("10", kMinusOne),
              [](const p::LogSrvVerifyDeviceIDRsp& m) { EXPECT_EQ(m.verifyresult(), p::DeviceVerifyReject); },
              Cat("10", kMinusOne)),
          Dec<p::LogSrvVerifyDeviceIDRsp>(
              "an undeclared VerifyResult is kept", "10 07",
              [](const p::LogSrvVerifyDeviceIDRsp& m) { EXPECT_EQ(static_cast<int>(m.verifyresult()), 7); },
              "10 07"),
      });
}

// No field carries ERR_CODE; its numbers travel as the Code of a response head.
TEST(ProtoEncoding, ErrorProtoCodesOnTheWire) {
  std::vector<EncodeCase> cases;
  const std::vector<std::pair<p::ERR_CODE, const char*>> codes = {
      {p::ERR_CODE_NONE, ""},
      {p::ERR_CODE_SERVER_DECODE, "08 0A"},
      {p::ERR_CODE_SERVER_INTERNAL, "08 63"},
      {p::ERR_CODE_DATA_NOT_FOUND, "08 94 03"},
      {p::ERR_CODE_CONFIG_NOT_FOUND, "08 65"},
      {p::ERR_CODE_LOG_ALREADY_REPORTED, "08 91 4E"},
  };
  for (const auto& [code, hex] : codes) {
    cases.push_back(Enc<p::RspHead>(
        p::ERR_CODE_Name(code), [code = code](auto& m) { m.set_code(code); }, hex));
  }
  RunCases(cases, {});
  p::ERR_CODE parsed{};
  ASSERT_TRUE(p::ERR_CODE_Parse("ERR_CODE_DATA_NOT_FOUND", &parsed));
  EXPECT_EQ(parsed, 404);
}

TEST(ProtoEncoding, StructProtoRecords) {
  RunCases(
      {
          Enc<p::RspHead>(
              "defaults write nothing", [](auto&) {}, ""),
          Enc<p::RspHead>(
              "negative Code takes ten bytes", [](auto& m) { m.set_code(-1); }, Cat("08", kMinusOne)),
          Enc<p::RspHead>(
              "Code then Msg",
              [](auto& m) {
                m.set_msg("ok");
                m.set_code(1);
              },
              "08 01 12 02 6F 6B"),
          Enc<p::RuntimeInfo>(
              "negative TimeZone", [](auto& m) { m.set_timezone(-1); }, Cat("40", kMinusOne)),
          Enc<p::RuntimeInfo>(
              "negative MobileNetworkType", [](auto& m) { m.set_mobilenetworktype(-1); },
              Cat("10", kMinusOne)),
          Enc<p::RecordHead>(
              "four fixed32 fields in 20 bytes",
              [](auto& m) {
                m.set_sdkversion(1);
                m.set_length(0x01020304);
                m.set_recordtype(p::RecordTypeAppEvent);
                m.set_recordsubtype(0xFFFFFFFFu);
              },
              "0D 01 00 00 00 15 04 03 02 01 1D 06 00 00 00 25 FF FF FF FF"),
          Enc<p::RecordHead>(
              "a zero fixed32 field removes five bytes",
              [](auto& m) {
                m.set_length(2);
                m.set_recordsubtype(4);
              },
              "15 02 00 00 00 25 04 00 00 00"),
          Enc<p::NetworkEvent>(
              "fields 16 to 18 take two-byte tags",
              [](auto& m) {
                m.set_errorstr("x");
                m.set_errorcode(1);
                m.set_connretriedtimes(1);
              },
              "80 01 01 88 01 01 92 01 01 78"),
          Enc<p::NetworkEvent>(
              "field 15 is the last one-byte tag", [](auto& m) { m.set_connsid(2); }, "78 02"),
          Enc<p::NetworkDetectTaskConfig>(
              "ExpireTimeSrv is field 100", [](auto& m) { m.set_expiretimesrv(1); }, "A0 06 01"),
          Enc<p::NetworkDetectTaskConfig>(
              "ExpireTimeSrv after ExpireDate",
              [](auto& m) {
                m.set_expiretimesrv(1);
                m.set_expiredate("d");
              },
              "72 01 64 A0 06 01"),
          Enc<p::DeviceInfo>(
              "SDKInt is unsigned", [](auto& m) { m.set_sdkint(2147483648u); }, "30 80 80 80 80 08"),
          Enc<p::DeviceInfo>(
              "present empty sub-records are written",
              [](auto& m) {
                m.mutable_memoryinfo();
                m.mutable_cpuinfo();
                m.mutable_screeninfo();
              },
              "4A 00 52 00 5A 00"),
          Enc<p::DeviceInfo>(
              "IDFV is field 12", [](auto& m) { m.set_idfv("N/A"); }, "62 03 4E 2F 41"),
          Enc<p::ScreenInfo>(
              "HasCutout true", [](auto& m) { m.set_hascutout(true); }, "50 01"),
          Enc<p::ScreenInfo>(
              "false bools write nothing",
              [](auto& m) {
                m.set_hascutout(false);
                m.set_hasnavigationbar(false);
              },
              ""),
          Enc<p::AndroidParamType>(
              "present empty FingerPrint", [](auto& m) { m.mutable_fingerprint(); }, "32 00"),
          Enc<p::ConstantConfig>(
              "AppID is field 10", [](auto& m) { m.set_appid("a"); }, "52 01 61"),
          Enc<p::ConstantConfig>(
              "AppID after PullInterval",
              [](auto& m) {
                m.set_appid("a");
                m.set_pullinterval(5);
              },
              "28 05 52 01 61"),
          Enc<p::LogSrvClientLogReportConfig>(
              "Enabled false writes only the times",
              [](auto& m) {
                m.set_enabled(false);
                m.set_logtimestart(1);
                m.set_logtimeend(2);
              },
              "10 01 18 02"),
          Enc<p::EventReportConfig>(
              "EventReportConfig defaults", [](auto&) {}, ""),
          Enc<p::EventReportConfig>(
              "negative MaxCached and MaxDelay",
              [](auto& m) {
                m.set_maxdelay(-1);
                m.set_maxcached(-1);
              },
              Cat(Cat("18", kMinusOne), Cat("20", kMinusOne))),
          Enc<p::EventReportConfig>(
              "Endpoint is field 1 here", [](auto& m) { m.set_endpoint("e"); }, "0A 01 65"),
          Enc<p::ReportConfig>(
              "EndPoint is field 2 there", [](auto& m) { m.set_endpoint("e"); }, "12 01 65"),
          Enc<p::NmxConfig>(
              "FCMCredentialJson is field 11", [](auto& m) { m.set_fcmcredentialjson("j"); }, "5A 01 6A"),
      },
      {
          Dec<p::RspHead>(
              "a scalar twice keeps the second value", "08 01 08 02",
              [](const p::RspHead& m) { EXPECT_EQ(m.code(), 2); }, "08 02"),
          Dec<p::NetworkDetectTaskConfig>(
              "ExpireTimeSrv under number 15 stays unknown", "78 01",
              [](const p::NetworkDetectTaskConfig& m) {
                EXPECT_EQ(m.expiretimesrv(), 0);
                EXPECT_EQ(m.GetReflection()->GetUnknownFields(m).field_count(), 1);
              },
              "78 01"),
          Dec<p::DeviceInfo>(
              "a sub-record twice holds the merge of both", "4A 02 10 04 4A 03 1A 01 61",
              [](const p::DeviceInfo& m) {
                ASSERT_TRUE(m.has_cpuinfo());
                EXPECT_EQ(m.cpuinfo().corenum(), 4);
                EXPECT_EQ(m.cpuinfo().archtype(), "a");
              },
              "4A 05 10 04 1A 01 61"),
          Dec<p::DeviceInfo>(
              "a present empty sub-record decodes as present", "4A 00",
              [](const p::DeviceInfo& m) {
                EXPECT_TRUE(m.has_cpuinfo());
                EXPECT_FALSE(m.has_screeninfo());
              },
              "4A 00"),
          Dec<p::DeviceInfo>(
              "fields in any order come out in number order", "62 01 78 30 05 08 02",
              [](const p::DeviceInfo& m) {
                EXPECT_EQ(m.ostype(), p::OSTypeAndroid);
                EXPECT_EQ(m.sdkint(), 5u);
                EXPECT_EQ(m.idfv(), "x");
              },
              "08 02 30 05 62 01 78"),
          Dec<p::DeviceInfo>(
              "unsigned SDKInt decodes back positive", "30 80 80 80 80 08",
              [](const p::DeviceInfo& m) { EXPECT_EQ(m.sdkint(), 2147483648u); }, "30 80 80 80 80 08"),
      });
}

TEST(ProtoEncoding, LogSrvApiProtoMessages) {
  RunCases(
      {
          Enc<p::LogSrvLoginReq>(
              "defaults write nothing", [](auto&) {}, ""),
          Enc<p::LogSrvQueryLastSeqReq>(
              "request without fields", [](auto&) {}, ""),
          Enc<p::LogSrvUploadFileReq>(
              "request without fields", [](auto&) {}, ""),
          Enc<p::LogSrvEventReportReq>(
              "request without fields", [](auto&) {}, ""),
          Enc<p::LogSrvClientLogReportReq>(
              "request without fields", [](auto&) {}, ""),
          Enc<p::LogSrvVerifyDeviceIDRsp>(
              "negative VerifyResult in 11 bytes", [](auto& m) { m.set_verifyresult(p::DeviceVerifyReject); },
              Cat("10", kMinusOne)),
          Enc<p::LogSrvLoginReq>(
              "negative TaskID", [](auto& m) { m.set_taskid(-1); }, Cat("38", kMinusOne)),
          Enc<p::LogSrvVerifyDeviceIDReq>(
              "only OSType", [](auto& m) { m.set_ostype(p::OSTypeAndroid); }, "08 02"),
          Enc<p::LogSrvCommonRsp>(
              "Head absent", [](auto&) {}, ""),
          Enc<p::LogSrvCommonRsp>(
              "Head present and empty", [](auto& m) { m.mutable_head(); }, "0A 00"),
          Enc<p::LogSrvClientLogReportRsp>(
              "Head present, Code 0, Msg empty", [](auto& m) { m.mutable_head()->set_code(0); }, "0A 00"),
          Enc<p::LogSrvCookieParam>(
              "negative Seq", [](auto& m) { m.set_seq(-1); }, Cat("10", kMinusOne)),
          Enc<p::LogSrvLoginRsp>(
              "ReqFixCfg, field 8, has the largest tag", [](auto& m) { m.add_reqfixcfg(); }, "42 00"),
          Enc<p::LogSrvLoginRsp>(
              "NetworkDetectTaskList of the login response", [](auto& m) { m.add_networkdetecttasklist(); },
              "32 00"),
          Enc<p::LogSrvPullRsp>(
              "NetworkDetectTaskList of the pull response", [](auto& m) { m.add_networkdetecttasklist(); },
              "12 00"),
          Enc<p::LogSrvLoginRsp>(
              "ReportCfg present and empty", [](auto& m) { m.mutable_reportcfg(); }, "3A 00"),
          Enc<p::LogSrvLoginRsp>(
              "fields in number order",
              [](auto& m) {
                m.set_accesstoken("t");
                m.mutable_cfg()->set_pullinterval(60000);
                m.set_svrtimestamp(1);
                m.mutable_head();
              },
              "0A 00 10 01 22 04 28 E0 D4 03 2A 01 74"),
          Enc<p::LogSrvSetLogUserListReq>(
              "repeated strings one entry each, in order",
              [](auto& m) {
                m.add_user_list("a");
                m.add_user_list("b");
              },
              "1A 01 61 1A 01 62"),
          Enc<p::LogSrvSetLogUserListReq>(
              "empty list writes nothing", [](auto& m) { m.mutable_user_list(); }, ""),
          Enc<p::LogSrvPullRsp>(
              "ClientLogCfg present",
              [](auto& m) {
                auto* cfg = m.mutable_clientlogcfg();
                cfg->set_enabled(true);
                cfg->set_logtimeend(2);
                cfg->set_logtimestart(1);
              },
              "1A 06 08 01 10 01 18 02"),
      },
      {
          Dec<p::LogSrvQueryLastSeqReq>(
              "an undeclared field is kept", "08 01",
              [](const p::LogSrvQueryLastSeqReq& m) {
                EXPECT_FALSE(p::Equals(m, p::LogSrvQueryLastSeqReq()));
              },
              "08 01"),
          Dec<p::LogSrvCommonRsp>(
              "Head twice merges field by field", "0A 02 08 05 0A 03 12 01 6D",
              [](const p::LogSrvCommonRsp& m) {
                EXPECT_EQ(m.head().code(), 5);
                EXPECT_EQ(m.head().msg(), "m");
              },
              "0A 05 08 05 12 01 6D"),
          Dec<p::LogSrvLoginRsp>(
              "ReportCfg twice: fields of the second replace, the rest stay",
              "3A 05 0A 01 61 18 07 3A 04 10 03 18 09",
              [](const p::LogSrvLoginRsp& m) {
                ASSERT_TRUE(m.has_reportcfg());
                EXPECT_EQ(m.reportcfg().endpoint(), "a");
                EXPECT_EQ(m.reportcfg().proto(), p::NetworkProtoHTTP);
                EXPECT_EQ(m.reportcfg().maxcached(), 9);
              },
              "3A 07 0A 01 61 10 03 18 09"),
          Dec<p::LogSrvLoginRsp>(
              "repeated elements in arrival order", "32 02 08 01 2A 01 74 32 02 08 02",
              [](const p::LogSrvLoginRsp& m) {
                ASSERT_EQ(m.networkdetecttasklist_size(), 2);
                EXPECT_EQ(m.networkdetecttasklist(0).id(), 1);
                EXPECT_EQ(m.networkdetecttasklist(1).id(), 2);
                EXPECT_EQ(m.accesstoken(), "t");
              },
              "2A 01 74 32 02 08 01 32 02 08 02"),
          Dec<p::LogSrvVerifyDeviceIDRsp>(
              "a declared number with the wrong wire type stays unknown", "12 01 41 1A 01 64",
              [](const p::LogSrvVerifyDeviceIDRsp& m) {
                EXPECT_EQ(m.verifyresult(), p::DeviceVerifyResultNone);
                EXPECT_EQ(m.deviceid(), "d");
              },
              "1A 01 64 12 01 41"),
          Dec<p::LogSrvCommonRsp>(
              "zero bytes decode to a new message", "",
              [](const p::LogSrvCommonRsp& m) {
                EXPECT_FALSE(m.has_head());
                EXPECT_TRUE(p::Equals(m, p::LogSrvCommonRsp()));
              },
              ""),
      });
}

TEST(ProtoEncoding, LogSrvDbProtoRecords) {
  RunCases(
      {
          Enc<p::DBSession>(
              "Nonce is field 100, bytes", [](auto& m) { m.set_nonce(std::string("\x01\x02\x03", 3)); },
              "A2 06 03 01 02 03"),
          Enc<p::DBSession>(
              "a Nonce of one zero byte is written", [](auto& m) { m.set_nonce(std::string(1, '\0')); },
              "A2 06 01 00"),
          Enc<p::DBSession>(
              "an empty Nonce writes nothing", [](auto& m) { m.set_nonce(""); }, ""),
          Enc<p::KeyAccessToken>(
              "Magic is field 9", [](auto& m) { m.set_magic(1); }, "48 01"),
          Enc<p::KeyAccessToken>(
              "TimeStamp is field 4", [](auto& m) { m.set_timestamp(1); }, "20 01"),
          Enc<p::KeyAccessToken>(
              "negative Nonce and Magic",
              [](auto& m) {
                m.set_magic(-1);
                m.set_nonce(-1);
              },
              Cat(Cat("08", kMinusOne), Cat("48", kMinusOne))),
          Enc<p::DBDeviceInfo>(
              "AppID is field 8", [](auto& m) { m.set_appid("a"); }, "42 01 61"),
          Enc<p::DBDeviceInfo>(
              "RegisterTime is field 11", [](auto& m) { m.set_registertime(1); }, "58 01"),
          Enc<p::DBDeviceInfo>(
              "negative times and sequence numbers",
              [](auto& m) {
                m.set_lastuploadseq(-1);
                m.set_registertime(-1);
              },
              Cat(Cat("08", kMinusOne), Cat("58", kMinusOne))),
          Enc<p::DBDeviceInfo>(
              "present empty records",
              [](auto& m) {
                m.mutable_runtimeinfo();
                m.mutable_deviceinfo();
                m.mutable_appinfo();
              },
              "22 00 2A 00 32 00"),
      },
      {
          Dec<p::KeyAccessToken>(
              "fields come out in number order", "48 01 08 02",
              [](const p::KeyAccessToken& m) {
                EXPECT_EQ(m.magic(), 1);
                EXPECT_EQ(m.nonce(), 2);
              },
              "08 02 48 01"),
          Dec<p::DBDeviceInfo>(
              "number 7 is undeclared and kept", "38 05",
              [](const p::DBDeviceInfo& m) {
                std::vector<const google::protobuf::FieldDescriptor*> set;
                m.GetReflection()->ListFields(m, &set);
                EXPECT_TRUE(set.empty());
                EXPECT_EQ(m.GetReflection()->GetUnknownFields(m).field_count(), 1);
              },
              "38 05"),
          Dec<p::KeyAccessToken>(
              "numbers 5 to 8 are undeclared", "28 01 30 02 38 03 40 04",
              [](const p::KeyAccessToken& m) {
                EXPECT_EQ(m.GetReflection()->GetUnknownFields(m).field_count(), 4);
              },
              "28 01 30 02 38 03 40 04"),
          Dec<p::DBSession>(
              "numbers 8 and 99 are undeclared", "40 01 98 06 02 A2 06 01 07",
              [](const p::DBSession& m) {
                EXPECT_EQ(m.nonce(), "\x07");
                EXPECT_EQ(m.GetReflection()->GetUnknownFields(m).field_count(), 2);
              },
              "A2 06 01 07 40 01 98 06 02"),
          Dec<p::KeyAccessToken>(
              "ten-byte negative Nonce decodes back", Cat("08", kMinusOne),
              [](const p::KeyAccessToken& m) { EXPECT_EQ(m.nonce(), -1); }, Cat("08", kMinusOne)),
      });
}

TEST(ProtoEncoding, TableProtoWrappers) {
  RunCases(
      {
          Enc<p::EnumConfigAry>(
              "one enumeration with one item",
              [](auto& m) {
                auto* e = m.add_ary();
                e->set_enumtypename("T");
                auto* item = e->add_enumitemary();
                item->set_name("A");
                item->set_value(1);
              },
              "0A 0A 0A 01 54 12 05 0A 01 41 10 01"),
          Enc<p::AppConfigAry>(
              "empty wrapper", [](auto&) {}, ""),
          Enc<p::NmxConfigAry>(
              "one element at its defaults", [](auto& m) { m.add_ary(); }, "0A 00"),
          Enc<p::EnumItem>(
              "largest uint32 Value", [](auto& m) { m.set_value(0xFFFFFFFFu); }, "10 FF FF FF FF 0F"),
          Enc<p::ConstantConfigAry>(
              "elements in list order",
              [](auto& m) {
                m.add_ary()->set_pullinterval(1);
                m.add_ary();
                m.add_ary()->set_pullinterval(3);
              },
              "0A 02 28 01 0A 00 0A 02 28 03"),
      },
      {
          Dec<p::EnumItem>(
              "largest uint32 decodes as that value", "10 FF FF FF FF 0F",
              [](const p::EnumItem& m) { EXPECT_EQ(m.value(), 4294967295u); }, "10 FF FF FF FF 0F"),
          Dec<p::LogSrvAppConfigAry>(
              "one default element decodes back", "0A 00",
              [](const p::LogSrvAppConfigAry& m) {
                ASSERT_EQ(m.ary_size(), 1);
                EXPECT_TRUE(p::Equals(m.ary(0), p::AppConfig()));
              },
              "0A 00"),
          Dec<p::ReportConfigAry>(
              "two encodings one after the other append", "0A 03 0A 01 61 0A 03 0A 01 62",
              [](const p::ReportConfigAry& m) {
                ASSERT_EQ(m.ary_size(), 2);
                EXPECT_EQ(m.ary(0).appid(), "a");
                EXPECT_EQ(m.ary(1).appid(), "b");
              },
              "0A 03 0A 01 61 0A 03 0A 01 62"),
      });
}

// The wrappers of a pair share their wire form but stay distinct types.
TEST(ProtoEncoding, TableProtoPairedWrappersShareTheWireForm) {
  p::AppConfigAry plain;
  plain.add_ary()->set_appid("x");
  plain.add_ary()->set_appsecret("y");
  const auto prefixed = p::Parse<p::LogSrvAppConfigAry>(plain.SerializeAsString());
  ASSERT_EQ(prefixed.ary_size(), 2);
  EXPECT_TRUE(p::Equals(prefixed.ary(0), plain.ary(0)));
  EXPECT_TRUE(p::Equals(prefixed.ary(1), plain.ary(1)));
  EXPECT_EQ(p::Parse<p::AppConfigAry>(prefixed.SerializeAsString()), plain);
  EXPECT_FALSE(p::Equals(plain, prefixed));

  p::NetworkDetectTaskConfigAry tasks;
  tasks.add_ary()->set_expiretimesrv(7);
  EXPECT_EQ(p::Parse<p::LogSrvNetworkDetectTaskConfigAry>(tasks.SerializeAsString()).ary(0).expiretimesrv(),
            7);
  p::LogSrvReportConfigAry reports;
  reports.add_ary()->set_proto(p::NetworkProtoKCP);
  EXPECT_EQ(p::Parse<p::ReportConfigAry>(reports.SerializeAsString()).ary(0).proto(), p::NetworkProtoKCP);
  p::ConstantConfigAry constants;
  constants.add_ary()->set_appid("c");
  EXPECT_EQ(p::Parse<p::LogSrvConstantConfigAry>(constants.SerializeAsString()).ary(0).appid(), "c");
}

TEST(ProtoEncoding, NmxApiProtoMessages) {
  std::vector<EncodeCase> cases = {
      Enc<p::NmxReportTokenReq>(
          "time_zone is field 10", [](auto& m) { m.set_time_zone("z"); }, "52 01 7A"),
      Enc<p::NmxReportTokenReq>(
          "an empty list element is written", [](auto& m) { m.add_non_disturb_time(""); }, "42 00"),
      Enc<p::NmxMsgPushReq>(
          "ToUidList in order",
          [](auto& m) {
            m.add_touidlist("a");
            m.add_touidlist("b");
          },
          "0A 01 61 0A 01 62"),
      Enc<p::NmxMsgPushRsp>(
          "failed_list in order, empty element too",
          [](auto& m) {
            m.add_failed_list("x");
            m.add_failed_list("");
          },
          "22 01 78 22 00"),
      Enc<p::NmxTaskSendReq>(
          "msg_list element present and empty", [](auto& m) { m.add_msg_list(); }, "3A 00"),
      Enc<p::NmxReportTokenRsp>(
          "code OK", [](auto& m) { m.set_code(p::NmxErrorCodeOK); }, "08 C8 01"),
      Enc<p::NmxCommonRsp>(
          "code None writes nothing", [](auto& m) { m.set_code(p::NmxErrorCodeNone); }, ""),
      Enc<p::NmxTaskSendRsp>(
          "batch_id is a varint", [](auto& m) { m.set_batch_id(1); }, "20 01"),
      Enc<p::NmxMsgPushReq>(
          "badge negative", [](auto& m) { m.set_badge(-1); }, Cat("48", kMinusOne)),
  };
  // Every message of the file at its defaults encodes to nothing.
  const auto* file = p::NmxCommonRsp::descriptor()->file();
  for (int i = 0; i < file->message_type_count(); ++i) {
    const auto* type = file->message_type(i);
    cases.push_back({type->name() + " at defaults",
                     [type] {
                       return std::unique_ptr<Message>(
                           google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
                     },
                     ""});
  }
  RunCases(cases,
           {
               Dec<p::NmxReportTokenReq>(
                   "a field 9 from a peer is kept and written after the declared ones", "4A 01 78 52 01 7A",
                   [](const p::NmxReportTokenReq& m) {
                     EXPECT_EQ(m.time_zone(), "z");
                     EXPECT_EQ(m.GetReflection()->GetUnknownFields(m).field(0).number(), 9);
                   },
                   "52 01 7A 4A 01 78"),
               Dec<p::NmxTaskSendRsp>(
                   "a length-delimited batch_id stays unknown", "22 01 31",
                   [](const p::NmxTaskSendRsp& m) { EXPECT_EQ(m.batch_id(), 0); }, "22 01 31"),
               Dec<p::NmxReportTokenRsp>(
                   "code OK decodes", "08 C8 01",
                   [](const p::NmxReportTokenRsp& m) { EXPECT_EQ(m.code(), p::NmxErrorCodeOK); }, "08 C8 01"),
           });
}

// Merging appends the other message's list elements.
TEST(ProtoEncoding, NmxApiProtoMergeAppendsLists) {
  p::NmxMsgPushReq a;
  a.add_touidlist("1");
  p::NmxMsgPushReq b;
  b.add_touidlist("2");
  b.add_touidlist("3");
  a.MergeFrom(b);
  ASSERT_EQ(a.touidlist_size(), 3);
  EXPECT_EQ(a.touidlist(2), "3");
}

TEST(ProtoEncoding, NmxDbProtoRecords) {
  RunCases(
      {
          Enc<p::TaskStatus>(
              "PKID takes a two-byte tag", [](auto& m) { m.set_pkid(1); }, "A8 06 01"),
          Enc<p::TaskStatus>(
              "ParamText takes a two-byte tag", [](auto& m) { m.set_paramtext("p"); }, "B2 06 01 70"),
          Enc<p::TaskStatus>(
              "ReqText takes a two-byte tag", [](auto& m) { m.set_reqtext("r"); }, "BA 06 01 72"),
          Enc<p::TaskStatus>(
              "Param present and empty", [](auto& m) { m.mutable_param(); }, "4A 00"),
          Enc<p::TaskStatus>(
              "Param absent", [](auto&) {}, ""),
          Enc<p::TaskStatus>(
              "Platform before PKID",
              [](auto& m) {
                m.set_pkid(2);
                m.set_platform("a");
                m.mutable_req()->set_pic_type(1);
              },
              "52 02 30 01 5A 01 61 A8 06 02"),
          Enc<p::DBUserToken>(
              "NonDisturbTime in order, empty too",
              [](auto& m) {
                m.add_nondisturbtime("a");
                m.add_nondisturbtime("");
              },
              "6A 01 61 6A 00"),
          Enc<p::DBUserToken>(
              "Status and Type at zero write nothing",
              [](auto& m) {
                m.set_status(p::NMX_STATUS_INIT);
                m.set_type(p::NMX_PUSH_TYPE_INIT);
              },
              ""),
          Enc<p::DBToken2User>(
              "DevToken is field 4", [](auto& m) { m.set_devtoken("t"); }, "22 01 74"),
      },
      {
          Dec<p::TaskStatus>(
              "Param twice merges field by field", "4A 03 0A 01 61 4A 02 10 05",
              [](const p::TaskStatus& m) {
                EXPECT_EQ(m.param().platform(), "a");
                EXPECT_EQ(m.param().timestamp(), 5);
              },
              "4A 05 0A 01 61 10 05"),
          Dec<p::TaskStatus>(
              "Req twice appends its list", "52 02 3A 00 52 05 3A 03 0A 01 78",
              [](const p::TaskStatus& m) { EXPECT_EQ(m.req().msg_list_size(), 2); },
              "52 07 3A 00 3A 03 0A 01 78"),
          Dec<p::TaskStatus>(
              "a number between 12 and 100 from a peer is kept, written last", "A0 06 01 60 09 5A 01 70",
              [](const p::TaskStatus& m) {
                EXPECT_EQ(m.pkid(), 0);
                EXPECT_EQ(m.platform(), "p");
                EXPECT_EQ(m.GetReflection()->GetUnknownFields(m).field_count(), 2);
              },
              "5A 01 70 A0 06 01 60 09"),
      });
}

// A deep copy clones present sub-messages and keeps absent ones absent.
TEST(ProtoEncoding, NmxDbProtoCopyIsDeep) {
  p::TaskStatus original;
  original.mutable_param()->set_platform("a");
  p::TaskStatus copy(original);
  copy.mutable_param()->set_platform("b");
  EXPECT_EQ(original.param().platform(), "a");
  EXPECT_FALSE(copy.has_req());
}

}  // namespace
