/*
 * Lets a test decide how the sign-in kit's requests end. Each answering method passes Answer a
 * function that turns the oldest unanswered request of one kind into a closure over its callback
 * and the chosen result. That closure only waits in the kit's queue; the callback runs in the
 * manager's next Update.
 */
#include "kits/signin/sign_in_driver.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kits::signin {

SignInDriver::SignInDriver(Answers answers) {
  // Comes before the reset, so a second driver is refused without disturbing the requests the
  // first one holds.
  if (s_live) throw std::logic_error("a SignInDriver is already live");
  s_live = true;
  kit().ResetForTests();
  kit().answers_ = answers;
}

SignInDriver::~SignInDriver() {
  kit().ResetForTests();
  s_live = false;
}

int SignInDriver::pendingStateQueries() const {
  // An answered request stays queued until Update but no longer counts as pending.
  return static_cast<int>(std::count_if(kit().requests_.begin(), kit().requests_.end(),
                                        [](const auto& r) { return !r.login && !r.answer; }));
}

int SignInDriver::pendingLogins() const {
  return static_cast<int>(std::count_if(kit().requests_.begin(), kit().requests_.end(),
                                        [](const auto& r) { return r.login && !r.answer; }));
}

void SignInDriver::AnswerCredentialState(CredentialState state) {
  if (!kit().Answer(false, [state](auto& r) { return [cb = r.onState, state] { cb(state); }; }))
    throw std::logic_error("no credential state query is pending");
}

void SignInDriver::FailCredentialState(AuthorizationError error) {
  // The outer function runs within Answer and may refer to the error; the closure it returns
  // outlives this call and therefore copies both the callback and the error.
  if (!kit().Answer(false, [&error](auto& r) { return [cb = r.onError, error] { cb(error); }; }))
    throw std::logic_error("no credential state query is pending");
}

void SignInDriver::AnswerLogin(AppleIdCredential credential) {
  if (!kit().Answer(true,
                    [&credential](auto& r) { return [cb = r.onCredential, credential] { cb(credential); }; }))
    throw std::logic_error("no login is pending");
}

void SignInDriver::FailLogin(AuthorizationError error) {
  if (!kit().Answer(true, [&error](auto& r) { return [cb = r.onError, error] { cb(error); }; }))
    throw std::logic_error("no login is pending");
}

}  // namespace kits::signin
