// The Sign in with Apple kit: whether the platform supports it, and a sign-in
// manager (made with the kit's payload deserializer) that asks for the
// credential state of a user and signs in with an Apple ID. The manager's
// answers come from inside its Update, on the main thread.
//
//   auto& kit = kits::signin::SignIn();
//   if (kit.IsCurrentPlatformSupported()) manager = kit.CreateManager(kits::signin::PayloadDeserializer{});
//   manager->LoginWithAppleId(kits::signin::LoginOptions::None, onCredential, onError);
//   manager->Update();   // every frame: answers arrive here
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kits::signin {

enum class CredentialState { Revoked = 0, Authorized = 1, NotFound = 2, Transferred = 3 };
// "Revoked", "Authorized", "NotFound", "Transferred"; another value is its number.
std::string CredentialStateName(CredentialState state);

enum class AuthorizationErrorCode {
  Unknown = 1000,
  Canceled = 1001,
  InvalidResponse = 1002,
  NotHandled = 1003,
  Failed = 1004,
};
// "Unknown", "Canceled", "InvalidResponse", "NotHandled", "Failed"; another value is its number.
std::string AuthorizationErrorCodeName(AuthorizationErrorCode code);

struct AuthorizationError {
  int code = 1000;
  std::string description;

  // The code as an authorization error code; one outside 1000-1004 is Unknown.
  AuthorizationErrorCode GetAuthorizationErrorCode() const;
  // "AuthorizationError <code>: <description>".
  std::string ToString() const;
};

struct AppleIdCredential {
  std::string User;
  std::vector<std::uint8_t> AuthorizationCode;  // UTF-8 text as bytes
};

// What a login asks for besides the credential.
enum class LoginOptions { None = 0, IncludeFullName = 1, IncludeEmail = 2 };

// The kit's reader of the platform's answers, handed to a new manager.
struct PayloadDeserializer {};

using ErrorCallback = std::function<void(const AuthorizationError&)>;

class IAppleAuthManager {
 public:
  virtual ~IAppleAuthManager() = default;
  // Delivers the answers that have arrived, by calling their callbacks here.
  virtual void Update() = 0;
  virtual void GetCredentialState(const std::string& userId, std::function<void(CredentialState)> onSuccess,
                                  ErrorCallback onError) = 0;
  virtual void LoginWithAppleId(LoginOptions options, std::function<void(const AppleIdCredential&)> onSuccess,
                                ErrorCallback onError) = 0;
};

class ISignInKit {
 public:
  virtual ~ISignInKit() = default;
  // True only where the engine reports iOS.
  virtual bool IsCurrentPlatformSupported() const = 0;
  // Answers still waiting when a manager ends are dropped.
  virtual std::unique_ptr<IAppleAuthManager> CreateManager(const PayloadDeserializer& deserializer) = 0;
};

// The process-wide kit: the local stand-in (kits/signin/local_sign_in_kit.h).
ISignInKit& SignIn();

}  // namespace kits::signin
