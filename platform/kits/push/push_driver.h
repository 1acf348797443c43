// PushDriver: a test's hold on the push kit: it answers the dependency check
// and the token requests, fires the messaging events and makes analytics
// calls fail.
//
//   kits::push::PushDriver push;   // held answers; resets the stand-in
//   push.AnswerDependencies(kits::push::DependencyStatus::Available, kits::Delivery::OtherThread);
//   push.FireMessageReceived(kits::push::MessageReceivedEventArgs{message});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kits/push/local_push_kit.h"

namespace kits::push {

// One driver at a time; made and ended, it resets the stand-in (its event
// handlers too: make the driver before the components). While it lives the
// stand-in answers nothing by itself unless made with Answers::Default.
class PushDriver {
 public:
  explicit PushDriver(Answers answers = Answers::Held);
  ~PushDriver();
  PushDriver(const PushDriver&) = delete;
  PushDriver& operator=(const PushDriver&) = delete;

  // Call names: "CheckAndFixDependencies", "GetToken", "LogEvent" (name, then
  // one "name:kind:value" per parameter, kind integer, floating or text).
  const KitCallLog& log() const { return kit().log(); }

  // The analytics events received, in order (failed calls are not kept).
  std::vector<AnalyticsEvent> analytics() const;
  // Every later analytics call throws std::runtime_error(message); none: they succeed again.
  void FailAnalytics(std::optional<std::string> message);

  int pendingChecks() const;
  int pendingTokenRequests() const;

  // Answer the oldest pending check or token request; std::logic_error when
  // there is none.
  void AnswerDependencies(DependencyStatus status, Delivery delivery = Delivery::Now);
  void AnswerToken(std::string token, Delivery delivery = Delivery::Now);
  void FailToken(std::string message, Delivery delivery = Delivery::Now);

  // The messaging events, sent by the kit; none: the event's arguments are null.
  void FireTokenReceived(std::optional<std::string> token, Delivery delivery = Delivery::Now);
  void FireMessageReceived(std::optional<MessageReceivedEventArgs> args, Delivery delivery = Delivery::Now);

 private:
  static LocalPushKit& kit() { return LocalPushKit::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::push
