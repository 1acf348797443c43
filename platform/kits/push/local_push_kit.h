// The local stand-in of the push kit, the process-wide kit of this build.
// Without a driver the dependency check answers Available and a token request
// answers kDefaultToken, each a frame later; no token or message event comes
// by itself; analytics events are only recorded.
//
//   kits::push::LocalPushKit::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"
#include "kits/push/push_kit.h"

namespace kits::push {

class PushDriver;

// An analytics event as the kit received it.
struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
  bool list = false;  // sent with the list form

  bool operator==(const AnalyticsEvent&) const = default;
};

class LocalPushKit final : public IPushKit {
 public:
  static constexpr const char* kDefaultToken = "local-push-token";

  static LocalPushKit& Instance();

  void CheckAndFixDependenciesAsync(DependencyContinuation continuation) override;
  MessagingEvents& messaging() override { return events_; }
  tasks::Task<std::string> GetTokenAsync() override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const AnalyticsParameter& parameter) override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

  // What it was asked, in order (the driver's header lists the call names).
  KitCallLog& log() { return log_; }

  // Nothing pending, no event handlers, no analytics events or failure,
  // empty log, default answers.
  void ResetForTests();

 private:
  friend class PushDriver;

  void Record(AnalyticsEvent event);
  std::optional<DependencyContinuation> TakeCheck();
  std::optional<tasks::CompletionSource<std::string>> TakeTokenRequest();

  Answers answers_ = Answers::Default;
  std::uint64_t generation_ = 0;
  KitCallLog log_;
  MessagingEvents events_;
  mutable std::mutex mutex_;  // guards the fields below
  std::deque<DependencyContinuation> checks_;
  std::deque<tasks::CompletionSource<std::string>> tokenRequests_;
  std::vector<AnalyticsEvent> analytics_;
  std::optional<std::string> analyticsFailure_;
};

}  // namespace kits::push
