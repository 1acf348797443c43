// ZuDeviceInfo's device identity: the verification request, its retries
// against the log service and the id kept on the device.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "engine/console.h"
#include "netio/http_client.h"
#include "proto/message_helpers.h"
#include "tasks/frame_waits.h"
#include "tasks/main_loop.h"
#include "tasks/thread_switch.h"
#include "tessel/async_utils.h"
#include "tessel/tessel_context.h"
#include "tessel/tessel_core_config.h"
#include "tessel/tessel_core_native.h"
#include "tessel/zu_device_info.h"
#include "tessel/zu_lazy_data.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_proto_utils.h"

namespace Zuvanti::Tessel::Core {

namespace pb = zuvanti::tessel::proto;
using nlohmann::json;

namespace {

constexpr std::string_view kProgress = "==================  TesselSessionMgr";
// As tasks::Delay: frame steps that sum to the due time do not slip a frame.
constexpr double kRetryClockTolerance = 1e-9;

std::mutex g_hooksMutex;
ZuDeviceInfo::DeviceIDProvider g_deviceIDFactory;             // guarded by g_hooksMutex
ZuDeviceInfo::AttributionDeviceIdSource g_attributionSource;  // guarded by g_hooksMutex

ZuDeviceInfo::DeviceIDProvider Provider() {
  std::lock_guard lock(g_hooksMutex);
  return g_deviceIDFactory;
}

ZuDeviceInfo::AttributionDeviceIdSource AttributionSource() {
  std::lock_guard lock(g_hooksMutex);
  return g_attributionSource;
}

// Progress lines go to the console whatever the kit's log level.
void Progress(std::string_view text) {
  engine::Console::Log(std::string(kProgress) + std::string(text));
}

// The native side's JSON text as an object; none when the text is empty or
// no JSON. JSON that is not an object fails the identification.
std::optional<json> ParseObject(const std::string& text, std::string_view source) {
  if (text.empty()) return std::nullopt;
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  if (!parsed.is_object())
    throw ZuTypeError(std::string(source) + " is JSON but not an object: " + std::string(parsed.type_name()));
  return parsed;
}

// The key's text; none when the key is absent or null. Any other value
// fails the identification.
std::optional<std::string> TextAt(const json& object, const char* key, std::string_view source) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    throw ZuTypeError(std::string(source) + " has a " + std::string(it->type_name()) + " under \"" + key +
                      "\", not text");
  return it->get<std::string>();
}

void FillAdvertisingId(ITesselCoreNative& native, pb::AndroidParamType& android) {
  const std::string adInfo = native.GetAdverticingIdInfo();
  ZuDeviceInfo::s_logger().Debug([&] { return "adInfo: " + adInfo; });
  const std::optional<json> object = ParseObject(adInfo, "the advertising-id information");
  if (!object) return;
  const std::optional<std::string> gaid = TextAt(*object, "advertisingId", "the advertising-id information");
  if (gaid && !gaid->empty()) android.set_gaid(*gaid);
}

void FillAttributionId(ITesselCoreNative& native, pb::AndroidParamType& android) {
  IZuLogger& log = ZuDeviceInfo::s_logger();
  const ZuDeviceInfo::AttributionDeviceIdSource source = AttributionSource();
  Progress(std::string("  AdjustType != nuli ") + (source ? "True" : "False"));
  std::optional<std::string> adid;
  if (source) {
    log.Debug("reading the attribution id from the attribution SDK");
    adid = source();
    log.Debug([&] { return "Got adjust id:" + adid.value_or(""); });
  }
  if (!adid || adid->empty()) {
    log.Debug("reading the attribution id from the native side");
    adid = native.GetAdjustId();
    log.Debug([&] { return "Got adjust id:" + *adid; });
  }
  if (!adid->empty()) android.set_adid(*adid);
}

void FillHardwareInfo(ITesselCoreNative& native, pb::AndroidParamType& android) {
  const std::string hardware = native.GetHardwareInfo();
  ZuDeviceInfo::s_logger().Debug([&] { return "hardware info: " + hardware; });
  constexpr std::string_view kSource = "the hardware information";
  const std::optional<json> object = ParseObject(hardware, kSource);
  if (!object) return;
  pb::DeviceFingerPrint& print = *android.mutable_fingerprint();
  struct Key {
    const char* name;
    bool onFingerPrint;  // else on the Android parameters
    const char* field;
  };
  // In this order; an empty text is taken as it is.
  static const Key keys[] = {
      {"androidId", false, "AndroidID"}, {"SERIAL", false, "BuildSerial"},
      {"BOARD", true, "Board"},          {"BRAND", true, "Brand"},
      {"DEVICE", true, "Device"},        {"DISPLAY", true, "Display"},
      {"HARDWARE", true, "Hardware"},    {"MANUFACTURER", true, "Manufacturer"},
      {"MODEL", true, "Model"},          {"PRODUCT", true, "Product"},
  };
  for (const Key& key : keys) {
    std::optional<std::string> value = TextAt(*object, key.name, kSource);
    if (!value) continue;
    google::protobuf::Message& target = key.onFingerPrint ? static_cast<google::protobuf::Message&>(print)
                                                          : static_cast<google::protobuf::Message&>(android);
    target.GetReflection()->SetString(&target, target.GetDescriptor()->FindFieldByName(key.field),
                                      std::move(*value));
  }
}

// One verification's outcome, written by the HTTP completion and read by the
// routine, both on the main thread.
struct VerifyAttempt {
  bool answered = false;
  bool success = false;
  std::optional<std::string> verifiedId;
};

// Whether the kit that asked for a verification is gone: a context was live
// when it began and none is now. A context that takes over from a destroyed
// one keeps the verification going.
class KitWatch {
 public:
  KitWatch() : hadContext_(TesselContext::Current() != nullptr) {}
  // Main thread, in a frame wait's condition: the wait then ends canceled.
  void ThrowIfGone() const {
    if (hadContext_ && !TesselContext::Current())
      throw tasks::TaskCanceled("the kit is gone: no verification");
  }

 private:
  bool hadContext_;
};

void JudgeVerifyReply(const netio::HttpResult& result, VerifyAttempt& attempt) {
  IZuLogger& log = ZuDeviceInfo::s_logger();
  if (!result.response) {
    log.Warn("[VerifyDevice] response is null");
    return;
  }
  const netio::HttpResponse& answer = *result.response;
  if (!answer.IsSuccessStatus() || !answer.body) {
    // The status text is the server's: appended, never used as a pattern.
    log.Warn("[VerifyDevice] failed. status code: " + std::to_string(answer.statusCode) +
             ", msg: " + answer.statusText);
    return;
  }
  log.Debug([&] { return "[VerifyDevice] response length: " + std::to_string(answer.body->size()); });
  pb::LogSrvVerifyDeviceIDRsp reply;
  try {
    reply = pb::Parse<pb::LogSrvVerifyDeviceIDRsp>(*answer.body);
  } catch (const std::exception& error) {
    log.Warn("[VerifyDevice] the response does not decode", error);
    return;
  }
  log.Event([&] { return "[VerifyDevice] response: " + pb::ToString(reply); });
  if (reply.verifyresult() == pb::DeviceVerifyResultNew ||
      reply.verifyresult() == pb::DeviceVerifyResultUpdate) {
    attempt.success = true;
    attempt.verifiedId = reply.deviceid();
  }
}

}  // namespace

void ZuDeviceInfo::SetDeviceIDProvider(DeviceIDProvider provider) {
  std::lock_guard lock(g_hooksMutex);
  g_deviceIDFactory = std::move(provider);
}

void ZuDeviceInfo::SetAttributionDeviceIdSource(AttributionDeviceIdSource source) {
  std::lock_guard lock(g_hooksMutex);
  g_attributionSource = std::move(source);
}

ZuDeviceInfo::AttributionDeviceIdSource ZuDeviceInfo::GetAttributionDeviceIdSource() {
  return AttributionSource();
}

tasks::Task<std::string> ZuDeviceInfo::GetDeviceID() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  if (const DeviceIDProvider provider = Provider()) {
    std::string provided = provider();
    if (!provided.empty()) co_return provided;
  }
  const tasks::Task<std::string> verifying = GetDeviceIDForAndroid();
  std::string id = co_await verifying;
  Progress("  deviceID = " + id);
  co_return id;
}

tasks::Task<std::string> ZuDeviceInfo::GetDeviceIDForAndroid() {
  if (!AsyncUtils::IsInMainThread()) co_await tasks::NextFrame();
  const std::shared_ptr<ITesselCoreNative> native = TesselCoreNative::Instance();
  const std::optional<std::string> cachedDeviceId = native->GetCachedDeviceId();

  pb::LogSrvVerifyDeviceIDReq req;
  Progress(" GetDeviceIDForAndroid  req");
  req.set_ostype(pb::OSTypeAndroid);
  const tasks::Task<std::int32_t> sdkInt = AndroidSDKInt();
  req.set_osversion(std::to_string(co_await sdkInt));
  req.set_deviceid(cachedDeviceId.value_or(""));
  pb::AndroidParamType& android = *req.mutable_androidparam();
  android.mutable_fingerprint();
  FillAdvertisingId(*native, android);
  FillAttributionId(*native, android);
  FillHardwareInfo(*native, android);
  s_logger().Info([&] { return "request: " + pb::ToString(req); });

  std::string data = ZuProtoUtils::EncodeMessage(req);
  Progress("  AdjustType  await RequestVerifiedDeviceID  ");
  const tasks::Task<std::string> verifying = RequestVerifiedDeviceID(std::move(data));
  std::string id = co_await verifying;
  Progress("  AdjustType  await cachedDeviceId = " + id + "  ");
  if (!id.empty()) {
    Progress("  AdjustType = " + id + "  SetCachedDeviceId  ");
    native->SetCachedDeviceId(id);
  }
  co_return id;
}

tasks::Task<std::string> ZuDeviceInfo::RequestVerifiedDeviceID(std::string data) {
  const KitWatch watch;
  co_await tasks::SwitchToThreadPool();
  std::int64_t delaySeconds = VERIFY_RETRY_STEP_SECONDS;
  auto attempt = std::make_shared<VerifyAttempt>();
  s_logger().Event([] { return "[VerifyDevice] using CGI root -> " + TesselCoreConfig::CGI_ROOT(); });
  // Every wait is a frame wait that ends canceled once the kit is gone: the
  // next frame tells it, and a quitting engine, which runs no further frame,
  // destroys the waiting frame with its loop. Awaiting the send itself would
  // leave this frame suspended for good when the loop drops the completion.
  while (!attempt->success) {
    attempt->answered = false;
    netio::HttpCallback onFinished = [attempt](const netio::HttpRequest&, const netio::HttpResult& result) {
      attempt->answered = true;
      JudgeVerifyReply(result, *attempt);
    };
    // The same body every time; the address is read anew.
    const tasks::Task<netio::HttpResult> sending = netio::HttpClient::Send(
        netio::HttpRequest::Post(TesselCoreConfig::CGI_ROOT() + VERIFY_DEVICE_PATH, data),
        std::move(onFinished));
    std::function<bool()> answered = [attempt, watch] {
      watch.ThrowIfGone();
      return attempt->answered;
    };
    auto reply = tasks::WaitUntil(std::move(answered));
    co_await reply;
    co_await sending;  // done by now, on the main thread: the completion ran there
    if (attempt->success) break;
    // tasks::Delay's rule on the real-time clock, from this frame's time.
    const double dueAt = tasks::MainLoop::Main().Now().realTime + static_cast<double>(delaySeconds);
    std::function<bool()> retryDue = [dueAt, watch] {
      watch.ThrowIfGone();
      return tasks::MainLoop::Main().Now().realTime + kRetryClockTolerance >= dueAt;
    };
    auto retryWait = tasks::WaitUntil(std::move(retryDue));
    co_await retryWait;
    delaySeconds += VERIFY_RETRY_STEP_SECONDS;
  }
  co_return attempt->verifiedId.value_or("");
}

}  // namespace Zuvanti::Tessel::Core
