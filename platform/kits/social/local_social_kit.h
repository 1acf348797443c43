// The local stand-in of the social kit, the process-wide kit of this build.
// Without a driver every call answers a frame later: initialisation
// succeeds; a login logs in as kDefaultUserId with kDefaultToken; an app
// request lists its recipients (kDefaultFriendId for an invitation); a
// share succeeds; a Graph request lists one friend (kDefaultFriendId, "Local
// Friend"). The hide callback never comes by itself.
//
//   kits::social::LocalSocialKit::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"
#include "kits/social/social_kit.h"

namespace kits::social {

class SocialDriver;

class LocalSocialKit final : public ISocialKit {
 public:
  static constexpr const char* kDefaultToken = "local-access-token";
  static constexpr const char* kDefaultUserId = "10000001";
  static constexpr const char* kDefaultFriendId = "20000001";
  static constexpr const char* kAppId = "100000000000001";
  static constexpr const char* kClientToken = "0123456789abcdef0123456789abcdef";

  static LocalSocialKit& Instance();

  bool IsInitialized() const override { return initialized_; }
  bool IsLoggedIn() const override { return token_.has_value(); }
  void Init(InitCallback onInitComplete, HideCallback onHideUnity) override;
  void ActivateApp() override;
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                ResultCallback<LoginResult> callback) override;
  void LogOut() override;
  std::optional<AccessToken> CurrentAccessToken() const override { return token_; }
  void AppRequest(const AppRequestParams& request, ResultCallback<AppRequestResult> callback) override;
  void ShareLink(const LinkShareParams& share, ResultCallback<ShareResult> callback) override;
  void FeedShare(const FeedShareParams& share, ResultCallback<ShareResult> callback) override;
  void GraphGet(const std::string& query, const std::optional<std::map<std::string, std::string>>& formData,
                ResultCallback<GraphResult> callback) override;
  void SetAdvertiserTrackingEnabled(bool enabled) override;
  std::string AppId() const override { return kAppId; }
  std::string ClientToken() const override { return kClientToken; }

  // What it was asked, in order (the driver's header lists the call names).
  KitCallLog& log() { return log_; }

  // Not initialised, logged out, nothing pending, empty log, default answers.
  void ResetForTests();

 private:
  friend class SocialDriver;

  // Runs fn a frame later unless a reset comes first; only with default answers.
  void AnswerLater(std::function<void()> fn);
  static ShareResult SocialResult(std::string raw);

  Answers answers_ = Answers::Default;
  std::uint64_t generation_ = 0;
  KitCallLog log_;
  bool initialized_ = false;
  std::optional<AccessToken> token_;
  std::optional<bool> advertiserTracking_;
  std::deque<InitCallback> inits_;
  HideCallback hideCallback_;
  std::deque<ResultCallback<LoginResult>> logins_;
  std::deque<ResultCallback<AppRequestResult>> appRequests_;
  std::deque<ResultCallback<ShareResult>> linkShares_;
  std::deque<ResultCallback<ShareResult>> feedShares_;
  std::deque<ResultCallback<GraphResult>> graphRequests_;
  std::vector<AppRequestParams> sentAppRequests_;
  std::vector<LinkShareParams> sentLinkShares_;
  std::vector<FeedShareParams> sentFeedShares_;
};

}  // namespace kits::social
