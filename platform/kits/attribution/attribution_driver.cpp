#include "kits/attribution/attribution_driver.h"

#include <stdexcept>
#include <utility>

namespace kits::attribution {

namespace {
// Checks that a delegate is set before a report is queued, so a missing one throws out of the
// test's own Fire call and not later inside the delivery.
template <class D>
const D& Need(const D& delegate, const char* what) {
  if (!delegate) throw std::logic_error(std::string("the attribution kit has no ") + what + " delegate");
  return delegate;
}
}  // namespace

AttributionDriver::AttributionDriver(Answers answers) {
  // Checked before the flag and the kit are touched, so a refused second driver leaves the first
  // one's records and answers as they were.
  if (s_live) throw std::logic_error("an AttributionDriver is already live");
  s_live = true;
  kit().ResetForTests();
  // Comes after the reset so that the mode asked for is the one that stays.
  kit().answers_ = answers;
}

AttributionDriver::~AttributionDriver() {
  kit().ResetForTests();
  s_live = false;
}

std::shared_ptr<const AttributionConfig> AttributionDriver::Started() {
  // Holding the shared pointer keeps this configuration alive for the caller even if the kit takes
  // another one meanwhile.
  auto config = kit().config();
  if (!config) throw std::logic_error("the attribution kit has not been started");
  return config;
}

int AttributionDriver::starts() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().starts_;
}

int AttributionDriver::adidReads() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().adidReads_;
}

std::vector<AttributionEvent> AttributionDriver::events() const {
  // The returned copy is made before the guard lets go of the lock, so the test gets a steady
  // snapshot: events tracked later, on whichever thread, do not appear in it. The other list
  // getters work the same way.
  std::lock_guard lock(kit().stateMutex_);
  return kit().events_;
}

std::vector<AttributionAdRevenue> AttributionDriver::adRevenues() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().adRevenues_;
}

std::vector<AppStoreSubscription> AttributionDriver::appStoreSubscriptions() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().appStoreSubscriptions_;
}

std::vector<PlayStoreSubscription> AttributionDriver::playStoreSubscriptions() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().playStoreSubscriptions_;
}

std::vector<ThirdPartySharing> AttributionDriver::thirdPartySharings() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().sharings_;
}

AttributionParameters AttributionDriver::sessionCallbackParameters() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().sessionCallbackParameters_;
}

AttributionParameters AttributionDriver::sessionPartnerParameters() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().sessionPartnerParameters_;
}

bool AttributionDriver::offline() const {
  std::lock_guard lock(kit().stateMutex_);
  return kit().offline_;
}

void AttributionDriver::SetAdid(std::optional<std::string> adid) {
  std::lock_guard lock(kit().stateMutex_);
  kit().adid_ = std::move(adid);
}

void AttributionDriver::SetIdfa(std::optional<std::string> idfa) {
  std::lock_guard lock(kit().stateMutex_);
  kit().idfa_ = std::move(idfa);
}

void AttributionDriver::SetAmazonAdId(std::string id) {
  std::lock_guard lock(kit().stateMutex_);
  kit().amazonAdId_ = std::move(id);
}

void AttributionDriver::SetAttribution(std::optional<AttributionRecord> record) {
  std::lock_guard lock(kit().stateMutex_);
  kit().attribution_ = std::move(record);
}

void AttributionDriver::SetAuthorizationStatus(int status) {
  std::lock_guard lock(kit().stateMutex_);
  kit().authorizationStatus_ = status;
}

void AttributionDriver::FireSessionSuccess(AttributionResult result, Delivery delivery) {
  // Only the check uses the configuration here. The report goes through the kit instead of
  // straight to the delegate, because a session success can also change the id that queries
  // answer.
  Need(Started()->sessionSuccessDelegate(), "session success");
  Deliver(delivery, [result = std::move(result)] { kit().ReportSessionSuccess(result); });
}

void AttributionDriver::FireSessionFailure(AttributionResult result, Delivery delivery) {
  auto config = Started();
  Need(config->sessionFailureDelegate(), "session failure");
  // The closure shares ownership of the configuration, so the delegate called is the one checked
  // above, even if the kit is reset or started again before delivery.
  Deliver(delivery, [config, result = std::move(result)] { config->sessionFailureDelegate()(result); });
}

void AttributionDriver::FireEventSuccess(AttributionResult result, Delivery delivery) {
  auto config = Started();
  Need(config->eventSuccessDelegate(), "event success");
  Deliver(delivery, [config, result = std::move(result)] { config->eventSuccessDelegate()(result); });
}

void AttributionDriver::FireEventFailure(AttributionResult result, Delivery delivery) {
  auto config = Started();
  Need(config->eventFailureDelegate(), "event failure");
  Deliver(delivery, [config, result = std::move(result)] { config->eventFailureDelegate()(result); });
}

void AttributionDriver::FireAttributionChanged(AttributionRecord record, Delivery delivery) {
  // Takes the kit's own path, like a session success, since the stored record and id have to
  // follow the change.
  Need(Started()->attributionChangedDelegate(), "attribution changed");
  Deliver(delivery, [record = std::move(record)] { kit().ReportAttribution(record); });
}

void AttributionDriver::FireDeferredDeeplink(std::optional<std::string> url, Delivery delivery) {
  auto config = Started();
  Need(config->deferredDeeplinkDelegate(), "deferred deep link");
  // An empty optional is passed on as it is, so a test can also report that there was no link.
  Deliver(delivery, [config, url = std::move(url)] { config->deferredDeeplinkDelegate()(url); });
}

int AttributionDriver::pendingGoogleAdIdRequests() const {
  // Requests made with an empty callback count too, as each holds a place in the queue.
  std::lock_guard lock(kit().stateMutex_);
  return static_cast<int>(kit().googleAdIdReplies_.size());
}

void AttributionDriver::AnswerGoogleAdId(std::optional<std::string> id, Delivery delivery) {
  // Declared outside the locked block so it outlives the lock: the client's code then runs without
  // stateMutex_ held and can call back into the kit, even with Delivery::Now.
  LocalAttribution::GoogleAdIdReply reply;
  {
    std::lock_guard lock(kit().stateMutex_);
    // Throwing here changes nothing; the guard frees the lock as the exception leaves.
    if (kit().googleAdIdReplies_.empty()) throw std::logic_error("no Google advertising id request waits");
    // First in, first out: with requests A and B waiting, the first answer goes to A and the
    // second to B, and the pending count goes 2, 1, 0.
    reply = std::move(kit().googleAdIdReplies_.front());
    kit().googleAdIdReplies_.pop_front();
  }
  Deliver(delivery, [reply = std::move(reply), id = std::move(id)] {
    // A request without a callback still uses up one answer; there is just nothing to call.
    if (reply) reply(id);
  });
}

int AttributionDriver::pendingAuthorizationRequests() const {
  std::lock_guard lock(kit().stateMutex_);
  return static_cast<int>(kit().authorizationCompletions_.size());
}

void AttributionDriver::AnswerTrackingAuthorization(int status, Delivery delivery) {
  std::function<void(int)> completion;
  {
    std::lock_guard lock(kit().stateMutex_);
    if (kit().authorizationCompletions_.empty()) throw std::logic_error("no authorisation request waits");
    // Moved out and popped under one lock, so two answers given at the same time can't take the
    // same request.
    completion = std::move(kit().authorizationCompletions_.front());
    kit().authorizationCompletions_.pop_front();
  }
  Deliver(delivery, [completion = std::move(completion), status] {
    if (completion) completion(status);
  });
}

}  // namespace kits::attribution
