/*
 * Waking creates an authorization manager where the platform supports sign-in, and each Update
 * pumps it so that its answers arrive on that call. Login first checks the credential remembered
 * from an earlier sign-in; if there is none, or it is no longer authorized, StartLogin runs a new
 * one. The credential lives only in memory, so the first Login of each run always goes to the full
 * sign-in.
 */
#include "services/apple_component.h"

#include <utility>

#include "script/lua_function_helper.h"

namespace ZuFramework {

namespace signin = kits::signin;

namespace {

constexpr int kUnspecifiedError = static_cast<int>(signin::AuthorizationErrorCode::Unknown);
constexpr int kCanceled = static_cast<int>(signin::AuthorizationErrorCode::Canceled);

// Copies the code bytes by range, so the length comes from the container and not from a
// terminating zero.
std::string CodeText(const signin::AppleIdCredential& credential) {
  return std::string(credential.AuthorizationCode.begin(), credential.AuthorizationCode.end());
}

}  // namespace

IZuLogger& AppleComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetLogger("AppleComponent");
  return *logger;
}

void AppleComponent::Awake() {
  s_instance = this;
  signin::ISignInKit& kit = signin::SignIn();
  const bool supported = kit.IsCurrentPlatformSupported();
  if (supported)
    _authManager = kit.CreateManager(signin::PayloadDeserializer{});
  else
    SetEnabled(false);
  s_logger().Info(std::string("Is current platform supported:") + (supported ? "True" : "False"));
}

void AppleComponent::Update() {
  if (_authManager) _authManager->Update();
}

// The manager goes with the component, and with it every answer still waiting.
void AppleComponent::OnDestroy() {
  _authManager.reset();
  if (s_instance == this) s_instance = nullptr;
}

void AppleComponent::Login(lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  // The manager is null on an unsupported platform, before Awake and after OnDestroy; in each case
  // the script gets its answer inside this call.
  if (!_authManager) {
    LuaFunctionHelper::Call(callback, false, false, kUnspecifiedError);
    return;
  }
  if (!_appleIdCredential) {
    StartLogin(callback);
    return;
  }
  s_logger().Info("Get credential state");
  // The answers arrive inside Update, while the component (and its manager) lives.
  _authManager->GetCredentialState(
      _appleIdCredential->User,
      [this, callback](signin::CredentialState state) {
        s_logger().Info("Get credential state success: " + signin::CredentialStateName(state));
        // The credential is tested again because another Login may have reached StartLogin, which
        // clears it, while this question was waiting.
        if (state == signin::CredentialState::Authorized && _appleIdCredential)
          LuaFunctionHelper::Call(callback, true, false, CodeText(*_appleIdCredential));
        else
          StartLogin(callback);
      },
      [this, callback](const signin::AuthorizationError& error) {
        s_logger().Info("Get credential state failed: " + std::to_string(error.code) + " " +
                        error.ToString());
        // A failed check is not reported to the script: it falls through to a new sign-in, whose
        // outcome answers the callback.
        StartLogin(callback);
      });
}

void AppleComponent::StartLogin(const lua::LuaFunctionPtr& callback) {
  s_logger().Info("Start login.");
  // Forgetting the old credential first means a cancelled or failed sign-in leaves none behind,
  // and the next Login skips the state check.
  _appleIdCredential.reset();
  _authManager->LoginWithAppleId(
      signin::LoginOptions::None,
      [this, callback](const signin::AppleIdCredential& credential) {
        _appleIdCredential = credential;
        const std::string code = CodeText(credential);
        s_logger().Info("Login succeeded.");  // the code is for the scripts' server only
        LuaFunctionHelper::Call(callback, true, false, code);
      },
      [callback](const signin::AuthorizationError& error) {
        const signin::AuthorizationErrorCode code = error.GetAuthorizationErrorCode();
        const int number = static_cast<int>(code);
        // Cancelling is the user's choice, so it is logged as information and flagged in the
        // second argument. A cancel answers (false, true, code), any other failure (false, false,
        // code).
        if (number == kCanceled)
          s_logger().Info("Login canceled.");
        else
          s_logger().Error("Login error. Code: " + signin::AuthorizationErrorCodeName(code));
        LuaFunctionHelper::Call(callback, false, number == kCanceled, number);
      });
}

}  // namespace ZuFramework
