// FacebookComponent: Facebook login and logout, the access token, app
// requests, link and feed sharing, the friends who play and the
// advertiser-tracking switch for the scripts, a component of the launch table
// over the social kit. Each asynchronous call answers a Lua callback with a
// success flag and, where there is one, the result's data. The calls that take
// a callback: main thread only.
//
//   local fb = ZuFramework.FacebookComponent.Instance
//   fb:Login({ "public_profile" }, function(ok, cancelled, raw) ... end)
//   fb:ShareLink("https://example.com/", "Title", "Text", "", function(ok) ... end)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/zu_component.h"
#include "kits/social/social_kit.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class FacebookComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static FacebookComponent* Instance() { return s_instance; }
  // The class logger, tagged "FacebookComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  // The kit's settings.
  static std::string AppID();
  static std::string ClientToken();

  void Login(const std::vector<std::string>& permissions, lua::LuaFunctionPtr callback);
  void Logout();
  bool IsLoggedIn() const;
  bool IsInitialized() const;
  // None while logged out.
  std::optional<std::string> GetAccessToken() const;
  std::optional<std::string> GetUserID() const;
  // Invites friends who do not play yet; the title is not sent.
  void Invite(const std::string& title, const std::string& message, lua::LuaFunctionPtr callback);
  void AppRequest(const std::string& message, const std::vector<std::string>& to, const std::string& data,
                  const std::string& title, lua::LuaFunctionPtr callback);
  // A non-empty address text that is not an absolute address is
  // std::invalid_argument, before anything is sent.
  void ShareLink(const std::string& uriString, const std::string& contentTitle,
                 const std::string& contentDescription, const std::string& photo,
                 lua::LuaFunctionPtr callback);
  void FeedShare(const std::string& toID, const std::string& link, const std::string& linkName,
                 const std::string& linkCaption, const std::string& linkDescription,
                 const std::string& picture, lua::LuaFunctionPtr callback);
  // While logged out the callback is never called.
  void FriendInGame(lua::LuaFunctionPtr callback);
  void SetAdvertiserTrackingEnabled(bool enabled);

  // The result check of every answer: false, after a Warn line, for an error
  // text, a cancelled result or an empty raw result.
  static bool CheckResult(const kits::social::ResultBase& result);

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  void Initialize();
  // "<what> IsInitialized = <flag>;  IsLoggedIn = <flag>", the flags "True"/"False".
  std::string FlagsLine(const std::string& what) const;
  static void OnAppRequestResult(const kits::social::AppRequestResult& result,
                                 const lua::LuaFunctionPtr& callback, const char* what);

  static inline FacebookComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
