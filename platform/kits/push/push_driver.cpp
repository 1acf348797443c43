/*
 * Steers the process-wide push kit from a test by working directly on its private queues and
 * settings. An answer first takes the oldest pending request, throwing if there is none, and then
 * hands a closure that owns the request to Deliver, which runs it in the way the caller chose.
 * Fired events skip the queues and go straight to the kit's handlers. Reads of the kit's queues
 * and analytics take its mutex.
 */
#include "kits/push/push_driver.h"

#include <stdexcept>
#include <utility>

namespace kits::push {

PushDriver::PushDriver(Answers answers) {
  // Tested before anything is changed: a refused second driver leaves the first one's kit state
  // alone, and since its constructor threw, its destructor does not run and clear the flag.
  if (s_live) throw std::logic_error("a PushDriver is already live");
  s_live = true;
  kit().ResetForTests();
  // Must follow the reset, which puts the answers back to default.
  kit().answers_ = answers;
}

PushDriver::~PushDriver() {
  kit().ResetForTests();
  s_live = false;
}

std::vector<AnalyticsEvent> PushDriver::analytics() const {
  std::lock_guard lock(kit().mutex_);
  return kit().analytics_;
}

void PushDriver::FailAnalytics(std::optional<std::string> message) {
  std::lock_guard lock(kit().mutex_);
  kit().analyticsFailure_ = std::move(message);
}

int PushDriver::pendingChecks() const {
  std::lock_guard lock(kit().mutex_);
  return static_cast<int>(kit().checks_.size());
}

int PushDriver::pendingTokenRequests() const {
  std::lock_guard lock(kit().mutex_);
  return static_cast<int>(kit().tokenRequests_.size());
}

void PushDriver::AnswerDependencies(DependencyStatus status, Delivery delivery) {
  // The check leaves the queue now, not at delivery, so the pending count drops at once and two
  // answers given in a row go to two different checks.
  auto check = kit().TakeCheck();
  if (!check) throw std::logic_error("no dependency check is pending");
  Deliver(delivery, [check = std::move(*check), status] { check(status); });
}

void PushDriver::AnswerToken(std::string token, Delivery delivery) {
  auto request = kit().TakeTokenRequest();
  if (!request) throw std::logic_error("no token request is pending");
  Deliver(delivery, [request = std::move(*request), token = std::move(token)]() mutable {
    request.TrySetResult(std::move(token));
  });
}

void PushDriver::FailToken(std::string message, Delivery delivery) {
  auto request = kit().TakeTokenRequest();
  if (!request) throw std::logic_error("no token request is pending");
  Deliver(delivery, [request = std::move(*request), message = std::move(message)]() mutable {
    request.TrySetException(std::make_exception_ptr(std::runtime_error(message)));
  });
}

void PushDriver::FireTokenReceived(std::optional<std::string> token, Delivery delivery) {
  Deliver(delivery, [token = std::move(token)] {
    const void* sender = &kit();
    if (!token) return kit().events_.tokenReceived.Invoke(sender, nullptr);
    // The arguments live only for the length of the Invoke call, so a handler that needs the token
    // later must copy it.
    const TokenReceivedEventArgs args{*token};
    kit().events_.tokenReceived.Invoke(sender, &args);
  });
}

void PushDriver::FireMessageReceived(std::optional<MessageReceivedEventArgs> args, Delivery delivery) {
  Deliver(delivery, [args = std::move(args)] {
    kit().events_.messageReceived.Invoke(&kit(), args ? &*args : nullptr);
  });
}

}  // namespace kits::push
