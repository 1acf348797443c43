// The social-login and sharing kit: initialisation and app activation,
// read-permission login and log-out, the current access token, app requests,
// link and feed sharing, Graph API GET requests, the advertiser-tracking
// switch and the application's id and client token. Main thread; every
// answer comes on the main thread.
//
//   auto& social = kits::social::Social();
//   if (!social.IsInitialized()) social.Init([] { ... }, [](bool shown) { ... });
//   social.LogInWithReadPermissions({"public_profile"}, [](const kits::social::LoginResult& r) { ... });
//   social.ShareLink({kits::social::Uri("https://example.com/"), "Title", "Text", std::nullopt}, onShared);
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kits::social {

// An absolute address. Made from a text that is not one (no scheme, blanks or
// control characters in it), it throws std::invalid_argument.
class Uri {
 public:
  explicit Uri(std::string text);
  const std::string& text() const { return text_; }
  bool operator==(const Uri&) const = default;

 private:
  std::string text_;
};

struct AccessToken {
  std::string TokenString;
  std::string UserId;

  bool operator==(const AccessToken&) const = default;
};

// What every answer carries.
struct ResultBase {
  std::string Error;  // empty without an error
  bool Cancelled = false;
  std::string RawResult;
};

struct LoginResult : ResultBase {
  std::optional<AccessToken> accessToken;  // the token of a successful login
};

struct AppRequestResult : ResultBase {
  std::optional<std::vector<std::string>> To;  // the recipients' ids, when the answer lists them
};

struct ShareResult : ResultBase {};

// One entry of a Graph API result list: its fields as text.
using GraphObject = std::map<std::string, std::string>;

struct GraphResult : ResultBase {
  std::optional<std::vector<GraphObject>> ResultList;
};

struct AppRequestParams {
  std::string message;
  std::optional<std::vector<std::string>> to;
  std::optional<std::vector<std::string>> filters;
  std::optional<std::vector<std::string>> excludeIds;
  std::optional<int> maxRecipients;
  std::string data;
  std::string title;

  bool operator==(const AppRequestParams&) const = default;
};

struct LinkShareParams {
  std::optional<Uri> contentURL;
  std::string contentTitle;
  std::string contentDescription;
  std::optional<Uri> photoURL;

  bool operator==(const LinkShareParams&) const = default;
};

struct FeedShareParams {
  std::string toId;
  std::optional<Uri> link;
  std::string linkName;
  std::string linkCaption;
  std::string linkDescription;
  std::optional<Uri> picture;
  std::string mediaSource;

  bool operator==(const FeedShareParams&) const = default;
};

using InitCallback = std::function<void()>;
// Raised when the kit hides the game (false) or shows it again (true).
using HideCallback = std::function<void(bool isGameShown)>;
template <class R>
using ResultCallback = std::function<void(const R&)>;

class ISocialKit {
 public:
  virtual ~ISocialKit() = default;

  virtual bool IsInitialized() const = 0;
  virtual bool IsLoggedIn() const = 0;
  // Starts the kit (no stored authorisation response); onInitComplete runs
  // once it is up.
  virtual void Init(InitCallback onInitComplete, HideCallback onHideUnity) = 0;
  virtual void ActivateApp() = 0;

  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                        ResultCallback<LoginResult> callback) = 0;
  virtual void LogOut() = 0;
  // None while logged out.
  virtual std::optional<AccessToken> CurrentAccessToken() const = 0;

  virtual void AppRequest(const AppRequestParams& request, ResultCallback<AppRequestResult> callback) = 0;
  virtual void ShareLink(const LinkShareParams& share, ResultCallback<ShareResult> callback) = 0;
  virtual void FeedShare(const FeedShareParams& share, ResultCallback<ShareResult> callback) = 0;
  // A Graph API GET request for query; formData none sends no form.
  virtual void GraphGet(const std::string& query,
                        const std::optional<std::map<std::string, std::string>>& formData,
                        ResultCallback<GraphResult> callback) = 0;

  virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;

  // The kit's settings.
  virtual std::string AppId() const = 0;
  virtual std::string ClientToken() const = 0;
};

// The process-wide kit: the local stand-in (kits/social/local_social_kit.h).
ISocialKit& Social();

}  // namespace kits::social
