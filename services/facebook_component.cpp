/*
 * Scripts reach the social kit through this component, which holds no session of its own: login
 * state, token and user id are asked of the kit each time. Waking starts the kit, or only
 * activates the app if it is already running. Requests hand the kit a lambda holding the script's
 * callback; when the result arrives, CheckResult decides whether it counts as a success and the
 * script is answered from there. The lambdas use static members only, so an answer does not depend
 * on the component still existing.
 */
#include "services/facebook_component.h"

#include <utility>

#include "script/lua_function_helper.h"

namespace ZuFramework {

namespace social = kits::social;

namespace {

const char* Flag(bool flag) {
  return flag ? "True" : "False";
}

// An empty text gives no address; any other must be an absolute one.
std::optional<social::Uri> AddressOf(const std::string& text) {
  // Leaving the address unset lets callers pass "" for an optional link or picture without
  // building a Uri from it.
  if (text.empty()) return std::nullopt;
  return social::Uri(text);
}

}  // namespace

IZuLogger& FacebookComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("FacebookComponent");
  return *logger;
}

std::string FacebookComponent::AppID() {
  return social::Social().AppId();
}

std::string FacebookComponent::ClientToken() {
  return social::Social().ClientToken();
}

void FacebookComponent::Awake() {
  s_instance = this;
  Initialize();
}

void FacebookComponent::OnDestroy() {
  // Clears the slot only if it is still this component's, so a later one that has already woken
  // stays reachable.
  if (s_instance == this) s_instance = nullptr;
}

std::string FacebookComponent::FlagsLine(const std::string& what) const {
  return what + " IsInitialized = " + Flag(IsInitialized()) + ";  IsLoggedIn = " + Flag(IsLoggedIn());
}

// The callbacks capture nothing of the component: the kit may answer after it ended.
void FacebookComponent::Initialize() {
  s_logger().Info(FlagsLine("Initialize called."));
  social::ISocialKit& kit = social::Social();
  // The kit belongs to the process, not to the component, so a second component can find it
  // initialised; Init is then skipped.
  if (kit.IsInitialized()) {
    kit.ActivateApp();
    return;
  }
  kit.Init(
      [] {
        // Runs once the kit reports back, which may be well after Initialize returned, so the
        // flags are read afresh here.
        social::ISocialKit& sdk = social::Social();
        sdk.SetAdvertiserTrackingEnabled(true);
        s_logger().Info(std::string("Initialize completed.  IsInitialized = ") + Flag(sdk.IsInitialized()) +
                        ";  IsLoggedIn = " + Flag(sdk.IsLoggedIn()));
      },
      [](bool isGameShown) {
        s_logger().Info(std::string("OnHideUnity called. isGameShown = ") + Flag(isGameShown));
      });
}

// Tests in order of error, cancel, empty response, and logs only the first that applies: a result
// with both an error text and the cancelled flag logs just the error. True means a non-empty
// response with neither.
bool FacebookComponent::CheckResult(const social::ResultBase& result) {
  if (!result.Error.empty()) {
    s_logger().Warn(result.Error);
    return false;
  }
  if (result.Cancelled) {
    s_logger().Warn("Cancelled");
    return false;
  }
  if (result.RawResult.empty()) {
    s_logger().Warn("Empty Response.");
    return false;
  }
  return true;
}

void FacebookComponent::Login(const std::vector<std::string>& permissions, lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  s_logger().Info(FlagsLine("Login called."));
  social::ISocialKit& kit = social::Social();
  if (!kit.IsInitialized()) {
    // The script is told of the failure at once and this login is not resumed when the kit becomes
    // ready. The Initialize below only prepares for a later Login, which the script must call
    // itself.
    LuaFunctionHelper::Call(callback, false, false);
    s_logger().Warn("FB is not initialized.");
    Initialize();
    return;
  }
  if (kit.IsLoggedIn()) {
    // An existing session counts as success without a dialog; the requested permissions are not
    // compared with those already granted, and no raw result is passed.
    LuaFunctionHelper::Call(callback, true, false);
    return;
  }
  kit.LogInWithReadPermissions(permissions, [callback](const social::LoginResult& result) {
    // The raw result carries the access token: it is not logged.
    s_logger().Info("Login completed.");
    social::ISocialKit& sdk = social::Social();
    const bool passed = CheckResult(result);
    // A failed result can still leave a session in the kit. Without this logout the next Login
    // would stop at the IsLoggedIn test above and report success.
    if (!passed && sdk.IsLoggedIn()) sdk.LogOut();
    // Both conditions are needed: a well-formed response without a session is still answered as
    // false. The cancelled flag goes out separately, so a script can tell a closed dialog from an
    // error.
    LuaFunctionHelper::Call(callback, passed && sdk.IsLoggedIn(), result.Cancelled, result.RawResult);
  });
}

void FacebookComponent::Logout() {
  s_logger().Info(FlagsLine("Logout called."));
  social::Social().LogOut();
}

bool FacebookComponent::IsLoggedIn() const {
  return social::Social().IsLoggedIn();
}

bool FacebookComponent::IsInitialized() const {
  return social::Social().IsInitialized();
}

std::optional<std::string> FacebookComponent::GetAccessToken() const {
  // The token is absent when nobody is logged in, and the caller then gets no value rather than an
  // empty string.
  if (auto token = social::Social().CurrentAccessToken()) return token->TokenString;
  return std::nullopt;
}

std::optional<std::string> FacebookComponent::GetUserID() const {
  if (auto token = social::Social().CurrentAccessToken()) return token->UserId;
  return std::nullopt;
}

void FacebookComponent::OnAppRequestResult(const social::AppRequestResult& result,
                                           const lua::LuaFunctionPtr& callback, const char* what) {
  s_logger().Info(std::string(what) + " callback. RawResult = " + result.RawResult);
  // Stays unset unless the result passes and names its recipients, so its presence is the success
  // flag. Recipients "7" and "8" answer (true, both ids); a passing result without a list answers
  // (false, none). A list that is present but empty still counts as success.
  std::optional<std::vector<std::string>> to;
  if (CheckResult(result)) {
    if (result.To)
      to = result.To;
    else
      s_logger().Warn("IAppRequestResult.To is null.");
  }
  LuaFunctionHelper::Call(callback, to.has_value(), to);
}

void FacebookComponent::Invite(const std::string&, const std::string& message, lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  social::AppRequestParams request;
  request.message = message;
  // This filter offers only people who do not use the app yet, which is what separates an invite
  // from AppRequest, where the caller names the recipients.
  request.filters = std::vector<std::string>{"app_non_users"};
  social::Social().AppRequest(request, [callback](const social::AppRequestResult& result) {
    OnAppRequestResult(result, callback, "Invite");
  });
}

void FacebookComponent::AppRequest(const std::string& message, const std::vector<std::string>& to,
                                   const std::string& data, const std::string& title,
                                   lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  social::AppRequestParams request;
  request.message = message;
  request.to = to;
  request.data = data;
  request.title = title;
  social::Social().AppRequest(request, [callback](const social::AppRequestResult& result) {
    OnAppRequestResult(result, callback, "AppRequest");
  });
}

void FacebookComponent::ShareLink(const std::string& uriString, const std::string& contentTitle,
                                  const std::string& contentDescription, const std::string& photo,
                                  lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  // Link and photo are converted separately, so either may be empty while the other is given.
  social::LinkShareParams share{AddressOf(uriString), contentTitle, contentDescription, AddressOf(photo)};
  social::Social().ShareLink(share, [callback](const social::ShareResult& result) {
    s_logger().Info("ShareLink callback. RawResult = " + result.RawResult);
    // Only success or failure reaches the script; the reason for a failure is in the warning that
    // CheckResult logs.
    LuaFunctionHelper::Call(callback, CheckResult(result));
  });
}

void FacebookComponent::FeedShare(const std::string& toID, const std::string& link,
                                  const std::string& linkName, const std::string& linkCaption,
                                  const std::string& linkDescription, const std::string& picture,
                                  lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  // Fields are filled by position, so their order must follow the kit's struct. Four neighbouring
  // ones are plain text or addresses, and the compiler would not notice two texts being swapped.
  social::FeedShareParams share{
      toID, AddressOf(link), linkName, linkCaption, linkDescription, AddressOf(picture), ""};
  social::Social().FeedShare(share, [callback](const social::ShareResult& result) {
    s_logger().Info("FeedShare callback. RawResult = " + result.RawResult);
    LuaFunctionHelper::Call(callback, CheckResult(result));
  });
}

void FacebookComponent::FriendInGame(lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  s_logger().Info("GetFBFriendInGame");
  if (!IsLoggedIn()) {
    s_logger().Info("FBNotLogin");
    return;
  }
  social::Social().GraphGet("me/friends?fields=id,name,picture", std::nullopt,
                            [callback](const social::GraphResult& result) {
                              s_logger().Info("FriendInGame callback. RawResult = " + result.RawResult);
                              // Follows the same rule as the recipients of an app request: the
                              // flag is true only if a list came back. A player with no friends in
                              // the game gives an empty list and true, a missing list gives false.
                              std::optional<std::vector<social::GraphObject>> list;
                              if (CheckResult(result)) {
                                if (result.ResultList)
                                  list = result.ResultList;
                                else
                                  s_logger().Warn("IFriedInGame.ResultList is null.");
                              }
                              LuaFunctionHelper::Call(callback, list.has_value(), list);
                            });
}

// Initialisation sets this switch to true when it completes, so a script that wants false should
// call this afterwards.
void FacebookComponent::SetAdvertiserTrackingEnabled(bool enabled) {
  social::Social().SetAdvertiserTrackingEnabled(enabled);
}

}  // namespace ZuFramework
