// The local stand-in of the Sign in with Apple kit, the process-wide kit of
// this build. Without a driver a login signs in as kDefaultUser with the code
// "local-code-<n>" (n from 1), and a state query answers Authorized for a user
// it signed in and NotFound for any other; each answer arrives in the
// manager's next Update.
//
//   kits::signin::LocalSignInKit::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"
#include "kits/signin/sign_in_kit.h"

namespace kits::signin {

class SignInDriver;
class LocalAppleAuthManager;

class LocalSignInKit final : public ISignInKit {
 public:
  static constexpr const char* kDefaultUser = "000123.local.apple.user";

  static LocalSignInKit& Instance();

  bool IsCurrentPlatformSupported() const override;
  std::unique_ptr<IAppleAuthManager> CreateManager(const PayloadDeserializer& deserializer) override;

  // What it was asked, in order (the driver's header lists the call names).
  KitCallLog& log() { return log_; }

  // Nothing pending or arrived, no users signed in, empty log, default answers.
  void ResetForTests();

 private:
  friend class SignInDriver;
  friend class LocalAppleAuthManager;

  // A request a manager made; answer() is set once its answer has arrived.
  struct Request {
    std::uint64_t manager = 0;
    bool login = false;  // else a state query
    std::string userId;  // of a state query
    std::function<void(CredentialState)> onState;
    std::function<void(const AppleIdCredential&)> onCredential;
    ErrorCallback onError;
    std::function<void()> answer;
  };

  void Add(Request request);
  // Gives the oldest unanswered request of that kind its answer; false when there is none.
  bool Answer(bool login, const std::function<std::function<void()>(Request&)>& makeAnswer);
  void DeliverArrived(std::uint64_t manager);
  void DropManager(std::uint64_t manager);
  std::function<void()> DefaultAnswer(Request& request);

  Answers answers_ = Answers::Default;
  KitCallLog log_;
  std::uint64_t nextManager_ = 1;
  int loginCount_ = 0;
  std::set<std::string> signedIn_;
  std::deque<Request> requests_;
};

}  // namespace kits::signin
