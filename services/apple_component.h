// AppleComponent: Sign in with Apple for the scripts, a component of the
// launch table over the sign-in kit. Login confirms the Apple ID signed in
// before in this run (and answers its authorization code) or runs a new
// sign-in; where the platform has no Sign in with Apple (Android) the
// component disables itself and every Login fails at once.
//
//   ZuFramework.AppleComponent.Instance:Login(function(ok, cancelled, value) ... end)
//   -- value: the authorization code on success, the error code (1000-1004) on failure
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/zu_component.h"
#include "kits/signin/sign_in_kit.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class AppleComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static AppleComponent* Instance() { return s_instance; }
  // The class logger, tagged "AppleComponent" without a prefix tag.
  static IZuLogger& s_logger();

  // Answers callback with (success, cancelled, code text or error code). Main thread only.
  void Login(lua::LuaFunctionPtr callback);

  bool hasAuthenticationManager() const { return _authManager != nullptr; }

  void Awake() override;
  // Lets the manager deliver its answers: they come from inside this call.
  void Update() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  void StartLogin(const lua::LuaFunctionPtr& callback);

  std::unique_ptr<kits::signin::IAppleAuthManager> _authManager;
  std::optional<kits::signin::AppleIdCredential> _appleIdCredential;

  static inline AppleComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
