// Checks every schema file's descriptor against tables written out by hand:
// imports in order, enumerations and messages in order, and every field's
// name, number, type and label. A slip anywhere in a schema file shows here.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include "proto/enum.pb.h"
#include "proto/error.pb.h"
#include "proto/logsrv_api.pb.h"
#include "proto/logsrv_db.pb.h"
#include "proto/nmx_api.pb.h"
#include "proto/nmx_db.pb.h"
#include "proto/struct.pb.h"
#include "proto/table.pb.h"

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

constexpr const char* kPackage = "zuvanti.tessel.proto";

// A field as the tables write it. `type` is a scalar type name ("int64",
// "fixed32", ...), "m:<Message>" or "e:<Enum>", optionally after "repeated ".
struct FieldRow {
  int number;
  const char* name;
  std::string type;
};

struct MessageRow {
  const char* name;
  std::vector<FieldRow> fields;
};

struct EnumRow {
  const char* name;
  std::vector<std::pair<const char*, int>> values;
};

struct FileRow {
  const char* file;
  std::vector<const char*> imports;
  std::vector<EnumRow> enums;
  std::vector<MessageRow> messages;
};

std::string Describe(const FieldDescriptor& f) {
  std::string out = f.is_repeated() ? "repeated " : "";
  switch (f.type()) {
    case FieldDescriptor::TYPE_MESSAGE:
      return out + "m:" + f.message_type()->name();
    case FieldDescriptor::TYPE_ENUM:
      return out + "e:" + f.enum_type()->name();
    default:
      return out + f.type_name();
  }
}

void ExpectFile(const FileRow& want) {
  SCOPED_TRACE(want.file);
  const FileDescriptor* file = DescriptorPool::generated_pool()->FindFileByName(want.file);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->package(), kPackage);
  EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
  EXPECT_EQ(file->service_count(), 0);
  EXPECT_EQ(file->extension_count(), 0);
  EXPECT_EQ(file->options().SerializeAsString(), "") << "no file options";

  ASSERT_EQ(file->dependency_count(), static_cast<int>(want.imports.size()));
  for (int i = 0; i < file->dependency_count(); ++i) {
    EXPECT_EQ(file->dependency(i)->name(), want.imports[i]) << "import " << i;
  }

  ASSERT_EQ(file->enum_type_count(), static_cast<int>(want.enums.size()));
  for (int i = 0; i < file->enum_type_count(); ++i) {
    const auto* e = file->enum_type(i);
    const EnumRow& row = want.enums[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(e->name(), row.name) << "enum at position " << i;
    EXPECT_EQ(e->options().SerializeAsString(), "");
    EXPECT_EQ(e->reserved_range_count(), 0);
    ASSERT_EQ(e->value_count(), static_cast<int>(row.values.size()));
    for (int v = 0; v < e->value_count(); ++v) {
      EXPECT_EQ(e->value(v)->name(), row.values[v].first) << "value " << v;
      EXPECT_EQ(e->value(v)->number(), row.values[v].second) << row.values[v].first;
    }
  }

  ASSERT_EQ(file->message_type_count(), static_cast<int>(want.messages.size()));
  for (int i = 0; i < file->message_type_count(); ++i) {
    const auto* m = file->message_type(i);
    const MessageRow& row = want.messages[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(m->name(), row.name) << "message at position " << i;
    EXPECT_EQ(m->index(), i);
    EXPECT_EQ(m->nested_type_count(), 0);
    EXPECT_EQ(m->enum_type_count(), 0);
    EXPECT_EQ(m->oneof_decl_count(), 0);
    EXPECT_EQ(m->reserved_range_count(), 0);
    EXPECT_EQ(m->options().SerializeAsString(), "");
    ASSERT_EQ(m->field_count(), static_cast<int>(row.fields.size()));
    for (int f = 0; f < m->field_count(); ++f) {
      const FieldDescriptor& field = *m->field(f);
      const FieldRow& fr = row.fields[f];
      EXPECT_EQ(field.name(), fr.name) << "field " << f;
      EXPECT_EQ(field.number(), fr.number) << fr.name;
      EXPECT_EQ(Describe(field), fr.type) << fr.name;
      EXPECT_FALSE(field.has_presence() && field.type() != FieldDescriptor::TYPE_MESSAGE)
          << fr.name << ": scalars carry no presence";
      EXPECT_FALSE(field.is_map()) << fr.name;
      if (field.is_repeated() && field.is_packable()) ADD_FAILURE() << fr.name << ": no repeated numbers";
    }
  }
}

TEST(ProtoSchema, EnumProtoListing) {
  ExpectFile(
      {"enum.proto",
       {},
       {
           {"OSType",
            {{"OSTypeNone", 0},
             {"OSTypeIOS", 1},
             {"OSTypeAndroid", 2},
             {"OSTypeMac", 3},
             {"OSTypeWindows", 4},
             {"OSTypeLinux", 5}}},
           {"RecordType",
            {{"RecordTypeNone", 0},
             {"RecordTypeAppInfo", 1},
             {"RecordTypeDeviceInfo", 2},
             {"RecordTypeRuntimeInfo", 3},
             {"RecordTypeNetworkEvent", 4},
             {"RecordTypeNetworkStat", 5},
             {"RecordTypeAppEvent", 6}}},
           {"DeviceVerifyResult",
            {{"DeviceVerifyResultNone", 0},
             {"DeviceVerifyResultNew", 1},
             {"DeviceVerifyResultUpdate", 2},
             {"DeviceVerifyReject", -1}}},
           {"NetworkType",
            {{"NetworkTypeNone", 0},
             {"NetworkTypeWifi", 1},
             {"NetworkTypeWire", 2},
             {"NetworkTypeMobile", 3}}},
           {"NetworkDetectFreq",
            {{"NetworkDetectFreqNone", 0},
             {"NetworkDetectFreqOnce", 1},
             {"NetworkDetectFreqStartup", 2},
             {"NetworkDetectFreqFocus", 3},
             {"NetworkDetectFreqTimer", 4}}},
           {"NetworkDetectType",
            {{"DetectTypeNone", 0},
             {"DetectTypeICMPPing", 10},
             {"DetectTypeTCPConnect", 20},
             {"DetectTypeTCPData", 21},
             {"DetectTypeKCPConnect", 30},
             {"DetectTypeKCPData", 31},
             {"DetectTypeHTTPHead", 40},
             {"DetectTypeHTTPGet", 41},
             {"DetectTypeHTTPPost", 42},
             {"DetectTypeDNSResolve", 50}}},
           {"DataEncodeType",
            {{"DataEncodeTypeNone", 0},
             {"DataEncodeTypeRaw", 1},
             {"DataEncodeTypeBase64", 2},
             {"DataEncodeTypeHex", 3}}},
           {"AppEventType",
            {{"AppEventTypeNone", 0},
             {"AppEventTypeMetric", 1},
             {"AppEventTypeError", 2},
             {"AppEventTypeSuccess", 3},
             {"AppEventTypeTag", 4}}},
           {"NetworkProto",
            {{"NetworkProtoNone", 0},
             {"NetworkProtoTCP", 1},
             {"NetworkProtoUDP", 2},
             {"NetworkProtoHTTP", 3},
             {"NetworkProtoKCP", 4}}},
           {"NMX_STATUS",
            {{"NMX_STATUS_INIT", 0},
             {"NMX_STATUS_VALID", 1},
             {"NMX_STATUS_OVERRIDE", 2},
             {"NMX_STATUS_UNINSTALL", 3}}},
           {"NMX_PUSH_TYPE", {{"NMX_PUSH_TYPE_INIT", 0}, {"NMX_PUSH_TYPE_FCM", 1}, {"NMX_PUSH_TYPE_APN", 2}}},
           {"NMX_TASK_STATUS",
            {{"NMX_TASK_STATUS_NONE", 0},
             {"NMX_TASK_STATUS_INIT", 1},
             {"NMX_TASK_STATUS_STARTED", 2},
             {"NMX_TASK_STATUS_DONE", 3}}},
       },
       {}});
}

TEST(ProtoSchema, ErrorProtoListingKeepsDeclarationOrder) {
  ExpectFile({"error.proto",
              {},
              {{"ERR_CODE",
                {{"ERR_CODE_NONE", 0},
                 {"ERR_CODE_SERVER_DECODE", 10},
                 {"ERR_CODE_SERVER_ENCODE", 20},
                 {"ERR_CODE_SERVER_SERVICE_NOT_EXISTS", 30},
                 {"ERR_CODE_SERVER_NETWORK", 40},
                 {"ERR_CODE_SERVER_DATABASE", 41},
                 {"ERR_CODE_SERVER_AUTH", 50},
                 {"ERR_CODE_SERVER_BAD_PARAM", 60},
                 {"ERR_CODE_SERVER_INTERNAL", 99},
                 {"ERR_CODE_DATA_NOT_FOUND", 404},
                 {"ERR_CODE_CONFIG_NOT_FOUND", 101},
                 {"ERR_CODE_CONFIG_INCORRECT", 102},
                 {"ERR_CODE_LOG_ALREADY_REPORTED", 10001}}}},
              {}});
}

TEST(ProtoSchema, StructProtoListing) {
  ExpectFile({"struct.proto",
              {"enum.proto"},
              {},
              {
                  {"RspHead", {{1, "Code", "int32"}, {2, "Msg", "string"}}},
                  {"CPUInfo",
                   {{1, "Hardware", "string"},
                    {2, "CoreNum", "int64"},
                    {3, "ArchType", "string"},
                    {4, "MaxFreq", "int64"},
                    {5, "MinFreq", "int64"},
                    {6, "Feature", "string"}}},
                  {"ScreenInfo",
                   {{1, "RealResWidth", "int64"},
                    {2, "RealResHeight", "int64"},
                    {3, "ResWidth", "int64"},
                    {4, "ResHeight", "int64"},
                    {5, "DensityDPI", "int64"},
                    {6, "InsetLeft", "int64"},
                    {7, "InsetTop", "int64"},
                    {8, "InsetWidth", "int64"},
                    {9, "InsetHeight", "int64"},
                    {10, "HasCutout", "bool"},
                    {11, "HasNavigationBar", "bool"}}},
                  {"MemoryInfo",
                   {{1, "MemTotal", "int64"},
                    {2, "MemFree", "int64"},
                    {3, "MemFreq", "int64"},
                    {4, "MemModel", "string"}}},
                  {"AppInfo",
                   {{1, "VersionCode", "int64"},
                    {2, "VersionName", "string"},
                    {3, "Revision", "string"},
                    {4, "ChannelID", "string"},
                    {5, "SDKVersion", "string"}}},
                  {"RuntimeInfo",
                   {{1, "NetworkType", "e:NetworkType"},
                    {2, "MobileNetworkType", "int32"},
                    {3, "NetworkCarrier", "string"},
                    {4, "Country", "string"},
                    {5, "IPAddr", "string"},
                    {6, "Locale", "string"},
                    {7, "Language", "string"},
                    {8, "TimeZone", "int32"},
                    {9, "Location", "string"},
                    {10, "GameUID", "string"}}},
                  {"DeviceInfo",
                   {{1, "OSType", "e:OSType"},
                    {2, "OSVersion", "string"},
                    {3, "Product", "string"},
                    {4, "Model", "string"},
                    {5, "SDK", "string"},
                    {6, "SDKInt", "uint32"},
                    {7, "Brand", "string"},
                    {8, "ROM", "string"},
                    {9, "CPUInfo", "m:CPUInfo"},
                    {10, "ScreenInfo", "m:ScreenInfo"},
                    {11, "MemoryInfo", "m:MemoryInfo"},
                    {12, "IDFV", "string"}}},
                  {"AppConfig",
                   {{1, "AppID", "string"}, {2, "AppSecret", "string"}, {3, "AppVersionReq", "string"}}},
                  {"DeviceFingerPrint",
                   {{1, "Board", "string"},
                    {2, "Brand", "string"},
                    {3, "Device", "string"},
                    {4, "Display", "string"},
                    {5, "Model", "string"},
                    {6, "Product", "string"},
                    {7, "Hardware", "string"},
                    {8, "Manufacturer", "string"}}},
                  {"AndroidParamType",
                   {{1, "BuildSerial", "string"},
                    {2, "AndroidID", "string"},
                    {3, "IDFA", "string"},
                    {4, "GAID", "string"},
                    {5, "ADID", "string"},
                    {6, "FingerPrint", "m:DeviceFingerPrint"}}},
                  {"IOSParamType", {{1, "IDFA", "string"}}},
                  {"KeyValuePair", {{1, "Key", "string"}, {2, "IntVal", "int64"}, {3, "StrVal", "string"}}},
                  {"RecordHead",
                   {{1, "SDKVersion", "fixed32"},
                    {2, "Length", "fixed32"},
                    {3, "RecordType", "fixed32"},
                    {4, "RecordSubType", "fixed32"}}},
                  {"NetworkEvent",
                   {{1, "TimeStamp", "int64"},
                    {2, "SrvDomain", "string"},
                    {3, "SrvIP", "string"},
                    {4, "SrvCountry", "string"},
                    {5, "DNSResolveTime", "int64"},
                    {6, "ConnectTime", "int64"},
                    {7, "ProtoType", "string"},
                    {8, "IsCDN", "bool"},
                    {9, "FileSize", "int64"},
                    {10, "URL", "string"},
                    {11, "Success", "bool"},
                    {12, "DownloadTime", "int64"},
                    {13, "DownloadSpeed", "int64"},
                    {14, "TaskID", "int32"},
                    {15, "ConnSid", "int64"},
                    {16, "ConnRetriedTimes", "int32"},
                    {17, "ErrorCode", "int64"},
                    {18, "ErrorStr", "string"}}},
                  {"AppEvent",
                   {{1, "EventName", "string"},
                    {2, "EventType", "e:AppEventType"},
                    {3, "StrVal", "string"},
                    {4, "IntVal", "int64"},
                    {5, "TimeStamp", "int64"}}},
                  {"NetworkStat",
                   {{1, "TimeStamp", "int64"},
                    {2, "SrvDomain", "string"},
                    {3, "SrvIP", "string"},
                    {4, "SrvCountry", "string"},
                    {5, "LatencyMid", "int64"},
                    {6, "LatencyMin", "int64"},
                    {7, "LatencyMax", "int64"},
                    {8, "PacketLoss", "int64"},
                    {9, "PacketSent", "int64"},
                    {10, "Duration", "int64"}}},
                  {"ConstantConfig",
                   {{1, "StatisticsEnable", "bool"},
                    {2, "FileSizeLimit", "int64"},
                    {3, "UploadPeriodLimit", "int64"},
                    {4, "StatisticsInterval", "int64"},
                    {5, "PullInterval", "int64"},
                    {10, "AppID", "string"}}},
                  {"NetworkDetectTaskConfig",
                   {{1, "ID", "int32"},
                    {2, "AppID", "string"},
                    {3, "DetectType", "e:NetworkDetectType"},
                    {4, "DstList", "string"},
                    {5, "RetryTimes", "int32"},
                    {6, "Timeout", "int32"},
                    {7, "SendDataType", "e:DataEncodeType"},
                    {8, "SendData", "string"},
                    {9, "ExceptHTTPCode", "string"},
                    {10, "ExpectDataType", "e:DataEncodeType"},
                    {11, "ExpectData", "string"},
                    {12, "DetectFreq", "e:NetworkDetectFreq"},
                    {13, "DetectInterval", "int32"},
                    {14, "ExpireDate", "string"},
                    {100, "ExpireTimeSrv", "int64"}}},
                  {"EventReportConfig",
                   {{1, "Endpoint", "string"},
                    {2, "Proto", "e:NetworkProto"},
                    {3, "MaxCached", "int64"},
                    {4, "MaxDelay", "int64"}}},
                  {"ReportConfig",
                   {{1, "AppID", "string"},
                    {2, "EndPoint", "string"},
                    {3, "Proto", "e:NetworkProto"},
                    {4, "MaxCached", "int64"},
                    {5, "MaxDelay", "int64"},
                    {6, "RecentRegTime", "int64"}}},
                  {"GameReqFixConfig",
                   {{1, "AppID", "string"}, {2, "URLPrefix", "string"}, {3, "SrvDomain", "string"}}},
                  {"LogSrvClientLogReportParam",
                   {{1, "UID", "string"},
                    {2, "Platform", "string"},
                    {3, "Env", "string"},
                    {4, "FileName", "string"},
                    {5, "FileCheckSum", "string"}}},
                  {"LogSrvClientLogReportConfig",
                   {{1, "Enabled", "bool"}, {2, "LogTimeStart", "int64"}, {3, "LogTimeEnd", "int64"}}},
                  {"LogSrvClientLogCosConfig",
                   {{1, "Region", "string"},
                    {2, "Bucket", "string"},
                    {3, "SecretID", "string"},
                    {4, "SecretKey", "string"}}},
                  {"NmxLimitConfig",
                   {{1, "Platform", "string"}, {2, "Channel", "string"}, {3, "MsgLimitDaily", "int32"}}},
                  {"NmxConfig",
                   {{1, "Platform", "string"},
                    {2, "Channel", "string"},
                    {3, "Type", "e:NMX_PUSH_TYPE"},
                    {4, "AppName", "string"},
                    {5, "AppID", "string"},
                    {6, "AndroidKey", "string"},
                    {7, "IOSPEMProd", "string"},
                    {8, "IOSPEMTest", "string"},
                    {9, "IOSPassProd", "string"},
                    {10, "IOSPassTest", "string"},
                    {11, "FCMCredentialJson", "string"}}},
              }});
}

TEST(ProtoSchema, LogSrvApiProtoListing) {
  const std::vector<FieldRow> head_seq = {{1, "Head", "m:RspHead"}, {2, "Seq", "int64"}};
  const std::vector<FieldRow> head_only = {{1, "Head", "m:RspHead"}};
  ExpectFile(
      {"logsrv_api.proto",
       {"struct.proto", "enum.proto"},
       {},
       {
           {"LogSrvCommonRsp", head_only},
           {"LogSrvCookieParam",
            {{1, "AccessToken", "string"},
             {2, "Seq", "int64"},
             {3, "CheckSum", "string"},
             {4, "Version", "string"}}},
           {"LogSrvLoginReq",
            {{1, "AppID", "string"},
             {2, "AppSecret", "string"},
             {3, "DeviceID", "string"},
             {4, "DeviceInfo", "m:DeviceInfo"},
             {5, "AppInfo", "m:AppInfo"},
             {6, "RuntimeInfo", "m:RuntimeInfo"},
             {7, "TaskID", "int32"}}},
           {"LogSrvLoginRsp",
            {{1, "Head", "m:RspHead"},
             {2, "SvrTimeStamp", "int64"},
             {3, "UploadSeq", "int64"},
             {4, "Cfg", "m:ConstantConfig"},
             {5, "AccessToken", "string"},
             {6, "NetworkDetectTaskList", "repeated m:NetworkDetectTaskConfig"},
             {7, "ReportCfg", "m:EventReportConfig"},
             {8, "ReqFixCfg", "repeated m:GameReqFixConfig"}}},
           {"LogSrvPullReq", {{1, "TaskID", "int32"}, {2, "UID", "string"}, {3, "Platform", "string"}}},
           {"LogSrvPullRsp",
            {{1, "Head", "m:RspHead"},
             {2, "NetworkDetectTaskList", "repeated m:NetworkDetectTaskConfig"},
             {3, "ClientLogCfg", "m:LogSrvClientLogReportConfig"}}},
           {"LogSrvQueryLastSeqReq", {}},
           {"LogSrvQueryLastSeqRsp", head_seq},
           {"LogSrvVerifyDeviceIDReq",
            {{1, "OSType", "e:OSType"},
             {2, "OSVersion", "string"},
             {3, "DeviceID", "string"},
             {4, "AndroidParam", "m:AndroidParamType"},
             {5, "IOSParam", "m:IOSParamType"}}},
           {"LogSrvVerifyDeviceIDRsp",
            {{1, "Head", "m:RspHead"},
             {2, "VerifyResult", "e:DeviceVerifyResult"},
             {3, "DeviceID", "string"},
             {4, "ModifiedFields", "repeated m:KeyValuePair"}}},
           {"LogSrvUploadFileReq", {}},
           {"LogSrvUploadFileRsp", head_seq},
           {"LogSrvEventReportReq", {}},
           {"LogSrvEventReportRsp", head_seq},
           {"LogSrvClientLogReportReq", {}},
           {"LogSrvClientLogReportRsp", head_only},
           {"LogSrvSetLogUserListReq",
            {{1, "enable", "bool"},
             {2, "target_type", "string"},
             {3, "user_list", "repeated string"},
             {4, "uid_end_with", "repeated string"},
             {5, "log_time_start", "string"},
             {6, "log_time_end", "string"}}},
           {"LogSrvSetLogUserListRsp", head_only},
       }});
}

TEST(ProtoSchema, LogSrvDbProtoListing) {
  ExpectFile({"logsrv_db.proto",
              {"struct.proto"},
              {},
              {
                  {"DBDeviceInfo",
                   {{1, "LastUploadSeq", "int64"},
                    {2, "LastLoginTime", "int64"},
                    {3, "SdkVersion", "string"},
                    {4, "DeviceInfo", "m:DeviceInfo"},
                    {5, "AppInfo", "m:AppInfo"},
                    {6, "RuntimeInfo", "m:RuntimeInfo"},
                    {8, "AppID", "string"},
                    {9, "GameUID", "string"},
                    {10, "DeviceID", "string"},
                    {11, "RegisterTime", "int64"}}},
                  {"DBSession",
                   {{1, "SessionID", "string"},
                    {2, "LoginTime", "int64"},
                    {3, "DeviceID", "string"},
                    {4, "AppID", "string"},
                    {5, "AppSecret", "string"},
                    {6, "Version", "string"},
                    {7, "GameUID", "string"},
                    {100, "Nonce", "bytes"}}},
                  {"KeyAccessToken",
                   {{1, "Nonce", "int32"},
                    {2, "AppID", "string"},
                    {3, "DeviceID", "string"},
                    {4, "TimeStamp", "int64"},
                    {9, "Magic", "int32"}}},
              }});
}

TEST(ProtoSchema, TableProtoListing) {
  auto wrapper = [](const char* name, const char* element) {
    return MessageRow{name, {{1, "Ary", std::string("repeated m:") + element}}};
  };
  ExpectFile({"table.proto",
              {"struct.proto"},
              {},
              {
                  {"EnumItem", {{1, "Name", "string"}, {2, "Value", "uint32"}}},
                  {"EnumConfig", {{1, "EnumTypeName", "string"}, {2, "EnumItemAry", "repeated m:EnumItem"}}},
                  wrapper("EnumConfigAry", "EnumConfig"),
                  wrapper("AppConfigAry", "AppConfig"),
                  wrapper("ConstantConfigAry", "ConstantConfig"),
                  wrapper("NetworkDetectTaskConfigAry", "NetworkDetectTaskConfig"),
                  wrapper("ReportConfigAry", "ReportConfig"),
                  wrapper("LogSrvAppConfigAry", "AppConfig"),
                  wrapper("LogSrvConstantConfigAry", "ConstantConfig"),
                  wrapper("LogSrvNetworkDetectTaskConfigAry", "NetworkDetectTaskConfig"),
                  wrapper("LogSrvClientLogCosConfigAry", "LogSrvClientLogCosConfig"),
                  wrapper("LogSrvReportConfigAry", "ReportConfig"),
                  wrapper("LogSrvGameReqFixConfigAry", "GameReqFixConfig"),
                  wrapper("NmxLimitConfigAry", "NmxLimitConfig"),
                  wrapper("NmxConfigAry", "NmxConfig"),
              }});
}

TEST(ProtoSchema, NmxApiProtoListing) {
  const std::vector<FieldRow> code_msg = {{1, "code", "e:NmxErrorCode"}, {2, "msg", "string"}};
  ExpectFile(
      {"nmx_api.proto",
       {"enum.proto"},
       {{"NmxErrorCode",
         {{"NmxErrorCodeNone", 0},
          {"NmxErrorCodeOK", 200},
          {"NmxErrorCodeBadRequest", 400},
          {"NmxErrorCodeForbidden", 403},
          {"NmxErrorCodeNotFound", 404},
          {"NmxErrorCodeInternal", 500}}}},
       {
           {"NmxReportTokenReq",
            {{1, "uid", "string"},
             {2, "platform", "string"},
             {3, "channel", "string"},
             {4, "push_type", "e:NMX_PUSH_TYPE"},
             {5, "token", "string"},
             {6, "language", "string"},
             {7, "nick", "string"},
             {8, "non_disturb_time", "repeated string"},
             {10, "time_zone", "string"}}},
           {"NmxReportTokenRsp", code_msg},
           {"NmxMsgPushReq",
            {{1, "ToUidList", "repeated string"},
             {2, "platform", "string"},
             {3, "title", "string"},
             {4, "body", "string"},
             {5, "topic", "string"},
             {6, "icon", "string"},
             {7, "sound", "string"},
             {8, "image", "string"},
             {9, "badge", "int32"},
             {10, "category", "string"},
             {11, "thread_id", "string"},
             {12, "data", "string"}}},
           {"NmxMsgPushRsp",
            {{1, "code", "e:NmxErrorCode"},
             {2, "msg", "string"},
             {3, "mum_success", "int32"},
             {4, "failed_list", "repeated string"}}},
           {"NmxCommonParam",
            {{1, "platform", "string"},
             {2, "timestamp", "int64"},
             {3, "signature", "string"},
             {4, "content_type", "string"},
             {5, "version", "string"}}},
           {"NmxTaskMsg", {{1, "language", "string"}, {2, "title", "string"}, {3, "content", "string"}}},
           {"NmxTaskSendReq",
            {{1, "uid_file", "string"},
             {2, "push_id", "string"},
             {3, "batch_id", "string"},
             {4, "json", "string"},
             {5, "notice_pic", "string"},
             {6, "pic_type", "int32"},
             {7, "msg_list", "repeated m:NmxTaskMsg"}}},
           {"NmxTaskSendRsp",
            {{1, "code", "e:NmxErrorCode"},
             {2, "msg", "string"},
             {3, "push_id", "string"},
             {4, "batch_id", "int64"}}},
           {"NmxTaskQueryReq", {{1, "push_id", "string"}, {2, "batch_id", "string"}}},
           {"NmxTaskQueryRsp",
            {{1, "code", "e:NmxErrorCode"},
             {2, "msg", "string"},
             {3, "status", "int32"},
             {4, "progress", "int64"},
             {5, "rate", "int32"}}},
           {"NmxCommonRsp", code_msg},
       }});
}

TEST(ProtoSchema, NmxDbProtoListing) {
  ExpectFile({"nmx_db.proto",
              {"enum.proto", "nmx_api.proto"},
              {},
              {
                  {"DBUserToken",
                   {{1, "UID", "string"},
                    {2, "DevToken", "string"},
                    {3, "Status", "e:NMX_STATUS"},
                    {4, "Type", "e:NMX_PUSH_TYPE"},
                    {5, "LastPushTime", "int64"},
                    {6, "PushTimes", "int32"},
                    {7, "AppName", "string"},
                    {8, "RegisterTime", "int64"},
                    {9, "Platform", "string"},
                    {10, "Channel", "string"},
                    {11, "Nick", "string"},
                    {12, "Language", "string"},
                    {13, "NonDisturbTime", "repeated string"},
                    {14, "TimeZone", "string"}}},
                  {"DBToken2User",
                   {{1, "UID", "string"},
                    {2, "Platform", "string"},
                    {3, "Channel", "string"},
                    {4, "DevToken", "string"}}},
                  {"TaskStatus",
                   {{1, "TaskID", "string"},
                    {2, "BatchID", "string"},
                    {3, "TotalRow", "int64"},
                    {4, "SuccessRow", "int64"},
                    {5, "SentRow", "int64"},
                    {6, "CreateTime", "int64"},
                    {7, "FinishTime", "int64"},
                    {8, "Status", "e:NMX_TASK_STATUS"},
                    {9, "Param", "m:NmxCommonParam"},
                    {10, "Req", "m:NmxTaskSendReq"},
                    {11, "Platform", "string"},
                    {101, "PKID", "int64"},
                    {102, "ParamText", "string"},
                    {103, "ReqText", "string"}}},
              }});
}

// The generated classes sit in the namespace derived from the package, and
// their descriptors are the entries of their files at their positions.
TEST(ProtoSchema, GeneratedClassesMatchTheirFileEntries) {
  namespace p = zuvanti::tessel::proto;
  EXPECT_EQ(p::RspHead::descriptor(), p::RspHead::descriptor()->file()->message_type(0));
  EXPECT_EQ(p::EventReportConfig::descriptor()->index(), 18);
  EXPECT_EQ(p::LogSrvSetLogUserListRsp::descriptor()->index(), 17);
  EXPECT_EQ(p::NmxConfigAry::descriptor()->index(), 14);
  EXPECT_EQ(p::KeyAccessToken::descriptor()->index(), 2);
  EXPECT_EQ(p::TaskStatus::descriptor()->index(), 2);
  EXPECT_EQ(p::NmxCommonRsp::descriptor()->index(), 10);
  EXPECT_EQ(p::ERR_CODE_descriptor()->value(9)->number(), 404);
  EXPECT_EQ(p::NetworkDetectTaskConfig::kExpireTimeSrvFieldNumber, 100);
  EXPECT_EQ(p::NetworkEvent::kConnRetriedTimesFieldNumber, 16);
  EXPECT_EQ(p::LogSrvSetLogUserListReq::kUserListFieldNumber, 3);
  EXPECT_EQ(p::ConstantConfig::kAppIDFieldNumber, 10);
}

// The compiled schema set holds the eight files (imports before the files
// that use them), exactly as the generated classes were built from them, and
// loads into a pool of its own, as a script loader would.
TEST(ProtoSchema, DescriptorSetHoldsEveryFileAsBuilt) {
  std::ifstream in(ZU_PROTO_DESCRIPTOR_SET_PATH, std::ios::binary);
  ASSERT_TRUE(in) << ZU_PROTO_DESCRIPTOR_SET_PATH;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  google::protobuf::FileDescriptorSet set;
  ASSERT_TRUE(set.ParseFromString(bytes));
  ASSERT_EQ(set.file_size(), 8);

  std::vector<std::string> seen;
  DescriptorPool pool;
  for (const auto& file : set.file()) {
    for (const auto& dep : file.dependency()) {
      EXPECT_NE(std::find(seen.begin(), seen.end(), dep), seen.end()) << file.name() << " before " << dep;
    }
    seen.push_back(file.name());

    const FileDescriptor* generated = DescriptorPool::generated_pool()->FindFileByName(file.name());
    ASSERT_NE(generated, nullptr) << file.name();
    google::protobuf::FileDescriptorProto expected;
    generated->CopyTo(&expected);
    generated->CopyJsonNameTo(&expected);  // the compiler writes JSON names into the set
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(file, expected)) << file.name();
    EXPECT_NE(pool.BuildFile(file), nullptr) << file.name();
  }
  for (const char* name : {"enum.proto", "error.proto", "struct.proto", "logsrv_api.proto", "logsrv_db.proto",
                           "table.proto", "nmx_api.proto", "nmx_db.proto"}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
  }
  ASSERT_NE(pool.FindMessageTypeByName("zuvanti.tessel.proto.LogSrvLoginRsp"), nullptr);
  EXPECT_EQ(pool.FindMessageTypeByName("zuvanti.tessel.proto.LogSrvLoginRsp")->field_count(), 8);
}

}  // namespace
