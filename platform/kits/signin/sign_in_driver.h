// SignInDriver: a test's hold on the Sign in with Apple kit: what it was
// asked, and the answers to the pending state queries and logins, which reach
// their callbacks in the manager's next Update.
//
//   kits::signin::SignInDriver apple;   // held answers; resets the stand-in
//   apple.AnswerLogin({"user-1", kits::signin::SignInDriver::Bytes("code-1")});
//   apple.AnswerCredentialState(kits::signin::CredentialState::Revoked);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kits/signin/local_sign_in_kit.h"

namespace kits::signin {

// One driver at a time; made and ended, it resets the stand-in. While it
// lives the stand-in answers nothing by itself unless made with
// Answers::Default.
class SignInDriver {
 public:
  explicit SignInDriver(Answers answers = Answers::Held);
  ~SignInDriver();
  SignInDriver(const SignInDriver&) = delete;
  SignInDriver& operator=(const SignInDriver&) = delete;

  // Call names: "CreateManager", "GetCredentialState" (user id),
  // "LoginWithAppleId" (the options' number).
  const KitCallLog& log() const { return kit().log(); }

  // Requests not answered yet.
  int pendingStateQueries() const;
  int pendingLogins() const;

  // Answer the oldest unanswered request of the kind; std::logic_error when
  // there is none.
  void AnswerCredentialState(CredentialState state);
  void FailCredentialState(AuthorizationError error);
  void AnswerLogin(AppleIdCredential credential);
  void FailLogin(AuthorizationError error);

  static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

 private:
  static LocalSignInKit& kit() { return LocalSignInKit::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::signin
