/*
 * Lets a test play the platform's side of LocalSocialKit. A driver claims the single live slot,
 * resets the kit and chooses its answer mode; the kit then queues the callbacks of requests, and
 * an answering method takes the oldest of its kind and passes it to Deliver. The callback is taken
 * at the call, not at delivery, so a missing request throws at once.
 */
#include "kits/social/social_driver.h"

#include <stdexcept>
#include <utility>

namespace kits::social {

namespace {

template <class C>
C TakeOldest(std::deque<C>& pending, const char* what) {
  if (pending.empty()) throw std::logic_error(std::string("no ") + what + " is pending");
  C callback = std::move(pending.front());
  pending.pop_front();
  return callback;
}

template <class R>
void Answer(std::deque<ResultCallback<R>>& pending, const char* what, R result, Delivery delivery) {
  auto callback = TakeOldest(pending, what);
  Deliver(delivery, [callback = std::move(callback), result = std::move(result)] {
    // A request made without a callback still counts as pending; answering it just removes it.
    if (callback) callback(result);
  });
}

}  // namespace

SocialDriver::SocialDriver(Answers answers) {
  // Tested before the reset, so a refused second driver leaves the first one's state alone.
  if (s_live) throw std::logic_error("a SocialDriver is already live");
  s_live = true;
  kit().ResetForTests();
  // Must follow the reset, which puts the default mode back.
  kit().answers_ = answers;
}

SocialDriver::~SocialDriver() {
  kit().ResetForTests();
  s_live = false;
}

void SocialDriver::SetLoggedIn(std::optional<AccessToken> token) {
  kit().token_ = std::move(token);
}

void SocialDriver::SetInitialized(bool initialized) {
  kit().initialized_ = initialized;
}

void SocialDriver::CompleteInit(Delivery delivery) {
  InitCallback done = TakeOldest(kit().inits_, "initialisation");
  Deliver(delivery, [done = std::move(done)] {
    // Set on delivery, so with a later delivery the kit stays uninitialised until then.
    kit().initialized_ = true;
    if (done) done();
  });
}

void SocialDriver::FireHideUnity(bool isGameShown, Delivery delivery) {
  // Copied, not taken, so it can be fired repeatedly.
  HideCallback callback = kit().hideCallback_;
  if (!callback) throw std::logic_error("no hide callback is set");
  Deliver(delivery, [callback, isGameShown] { callback(isGameShown); });
}

void SocialDriver::AnswerLogin(LoginResult result, Delivery delivery) {
  auto callback = TakeOldest(kit().logins_, "login");
  Deliver(delivery, [callback = std::move(callback), result = std::move(result)] {
    // A result without a token, such as a cancelled login, leaves the current login as it is.
    if (result.accessToken) kit().token_ = result.accessToken;
    if (callback) callback(result);
  });
}

void SocialDriver::AnswerAppRequest(AppRequestResult result, Delivery delivery) {
  Answer(kit().appRequests_, "app request", std::move(result), delivery);
}

void SocialDriver::AnswerShareLink(ShareResult result, Delivery delivery) {
  Answer(kit().linkShares_, "link share", std::move(result), delivery);
}

void SocialDriver::AnswerFeedShare(ShareResult result, Delivery delivery) {
  Answer(kit().feedShares_, "feed share", std::move(result), delivery);
}

void SocialDriver::AnswerGraph(GraphResult result, Delivery delivery) {
  Answer(kit().graphRequests_, "graph request", std::move(result), delivery);
}

}  // namespace kits::social
