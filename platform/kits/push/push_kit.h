// The push-messaging and analytics kit: the check-and-fix of the service's
// dependencies, the messaging service's registration token and incoming
// messages, and analytics events with no, one or several parameters.
//
//   auto& push = kits::push::Push();
//   push.CheckAndFixDependenciesAsync([](kits::push::DependencyStatus s) { ... });   // any thread
//   push.messaging().tokenReceived.Add([](const void*, const TokenReceivedEventArgs* args) { ... });
//   std::string token = co_await push.GetTokenAsync();                               // may fail
//   push.LogEvent("level_up", {"level", std::int64_t{3}});                            // may throw
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/event.h"
#include "tasks/task.h"

namespace kits::push {

// The outcome of the dependency check; 0 is the only usable one.
enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdaterequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};

// The status as the service names it ("Available", "UnavailableMissing", ...);
// a value outside the list is its number.
std::string DependencyStatusName(DependencyStatus status);

// Called once with the check's outcome, on any thread.
using DependencyContinuation = std::function<void(DependencyStatus)>;

// The data entries of a message, in the order the message carries them.
using MessageData = std::vector<std::pair<std::string, std::string>>;

struct PushMessage {
  std::optional<MessageData> Data;  // none: the message has no data dictionary
};

struct TokenReceivedEventArgs {
  std::string Token;
};

struct MessageReceivedEventArgs {
  std::shared_ptr<const PushMessage> Message;  // may be null
};

// The messaging service's events, raised on any thread. The sender is the
// service; an argument pointer may be null.
struct MessagingEvents {
  engine::Event<const void*, const TokenReceivedEventArgs*> tokenReceived;
  engine::Event<const void*, const MessageReceivedEventArgs*> messageReceived;
};

// One analytics parameter: integer, floating or text.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::int64_t, double, std::string> value;

  bool operator==(const AnalyticsParameter&) const = default;
};

class IPushKit {
 public:
  virtual ~IPushKit() = default;

  // Starts the asynchronous check (and fix) of the service's dependencies;
  // the continuation runs once, with no scheduler, on any thread.
  virtual void CheckAndFixDependenciesAsync(DependencyContinuation continuation) = 0;

  virtual MessagingEvents& messaging() = 0;
  // Asks the messaging service for the registration token; fails with the
  // service's error.
  virtual tasks::Task<std::string> GetTokenAsync() = 0;

  // Analytics events. Each may throw the service's error.
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const AnalyticsParameter& parameter) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

// The process-wide kit: the local stand-in (kits/push/local_push_kit.h).
IPushKit& Push();

}  // namespace kits::push
