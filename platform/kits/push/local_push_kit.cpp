/*
 * Queues dependency checks and token requests in arrival order and, under default answers,
 * schedules one next-frame callback per request, which takes the oldest entry still waiting. Under
 * held answers the entries stay until a PushDriver removes them through the same take functions.
 * The three analytics forms meet in Record, which logs the call and then either throws the set
 * failure or stores the event. A generation number, raised by each reset, lets a callback
 * scheduled earlier see that it is out of date.
 */
#include "kits/push/local_push_kit.h"

#include <charconv>
#include <stdexcept>
#include <utility>

namespace kits::push {

namespace {

// Builds the log's form of a parameter: name "level" with the integer 3 becomes "level:integer:3".
std::string ParameterText(const AnalyticsParameter& p) {
  if (const auto* i = std::get_if<std::int64_t>(&p.value)) return p.name + ":integer:" + std::to_string(*i);
  if (const auto* d = std::get_if<double>(&p.value)) {
    char buffer[32];
    // to_chars writes no terminating null, so the string is built from the returned end. The
    // shortest form of a double takes at most 24 characters, so 32 are enough.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, *d).ptr;  // shortest round-trip form
    return p.name + ":floating:" + std::string(buffer, end);
  }
  return p.name + ":text:" + std::get<std::string>(p.value);
}

}  // namespace

std::string DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return std::to_string(static_cast<int>(status));
}

IPushKit& Push() {
  return LocalPushKit::Instance();
}

LocalPushKit& LocalPushKit::Instance() {
  static LocalPushKit instance;
  return instance;
}

void LocalPushKit::CheckAndFixDependenciesAsync(DependencyContinuation continuation) {
  log_.Record("CheckAndFixDependencies");
  {
    std::lock_guard lock(mutex_);
    checks_.push_back(std::move(continuation));
  }
  if (answers_ == Answers::Held) return;
  // The generation is captured by value. Without the comparison, a callback left over from before
  // a reset would answer a check queued after it.
  Deliver(Delivery::NextFrame, [this, generation = generation_] {
    if (generation != generation_) return;
    // TakeCheck has released the mutex by the time the continuation runs, so the continuation may
    // call the kit again. It finds nothing when a driver has answered the check in the meantime.
    if (auto check = TakeCheck()) (*check)(DependencyStatus::Available);
  });
}

tasks::Task<std::string> LocalPushKit::GetTokenAsync() {
  log_.Record("GetToken");
  tasks::CompletionSource<std::string> request;
  {
    std::lock_guard lock(mutex_);
    // The answer is set on the queued copy while the caller gets the local one's task, so both
    // must stand for the same request.
    tokenRequests_.push_back(request);
  }
  if (answers_ == Answers::Default) {
    Deliver(Delivery::NextFrame, [this, generation = generation_] {
      if (generation != generation_) return;
      if (auto pending = TakeTokenRequest()) pending->TrySetResult(std::string(kDefaultToken));
    });
  }
  return request.GetTask();
}

void LocalPushKit::LogEvent(const std::string& name) {
  Record({name, {}, false});
}

void LocalPushKit::LogEvent(const std::string& name, const AnalyticsParameter& parameter) {
  // The list flag stays false here, so this event compares unequal to one sent as a list holding
  // the same single parameter.
  Record({name, {parameter}, false});
}

void LocalPushKit::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  Record({name, parameters, true});
}

void LocalPushKit::Record(AnalyticsEvent event) {
  std::vector<std::string> args{event.name};
  for (const AnalyticsParameter& p : event.parameters) args.push_back(ParameterText(p));
  // Logged before the failure test, so a call that throws still shows in the log but not among the
  // analytics events.
  log_.Record("LogEvent", std::move(args));
  std::lock_guard lock(mutex_);
  if (analyticsFailure_) throw std::runtime_error(*analyticsFailure_);
  analytics_.push_back(std::move(event));
}

std::optional<DependencyContinuation> LocalPushKit::TakeCheck() {
  std::lock_guard lock(mutex_);
  if (checks_.empty()) return std::nullopt;
  DependencyContinuation check = std::move(checks_.front());
  checks_.pop_front();
  return check;
}

std::optional<tasks::CompletionSource<std::string>> LocalPushKit::TakeTokenRequest() {
  std::lock_guard lock(mutex_);
  if (tokenRequests_.empty()) return std::nullopt;
  auto request = tokenRequests_.front();
  tokenRequests_.pop_front();
  return request;
}

void LocalPushKit::ResetForTests() {
  // Raised and not set back to zero, so that callbacks still scheduled from before cannot match
  // again. Pending checks are dropped below without being called.
  ++generation_;
  answers_ = Answers::Default;
  log_.Clear();
  events_.tokenReceived.Clear();
  events_.messageReceived.Clear();
  std::lock_guard lock(mutex_);
  checks_.clear();
  tokenRequests_.clear();
  analytics_.clear();
  analyticsFailure_.reset();
}

}  // namespace kits::push
