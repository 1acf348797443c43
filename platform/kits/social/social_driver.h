// SocialDriver: a test's hold on the social kit: what it was asked and sent,
// its login state, and the answers to every pending call.
//
//   kits::social::SocialDriver social;   // held answers; resets the stand-in
//   social.CompleteInit();
//   social.AnswerLogin(kits::social::SocialDriver::Cancelled<kits::social::LoginResult>("{}"));
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kits/social/local_social_kit.h"

namespace kits::social {

// One driver at a time; made and ended, it resets the stand-in. While it
// lives the stand-in answers nothing by itself unless made with
// Answers::Default.
class SocialDriver {
 public:
  explicit SocialDriver(Answers answers = Answers::Held);
  ~SocialDriver();
  SocialDriver(const SocialDriver&) = delete;
  SocialDriver& operator=(const SocialDriver&) = delete;

  // Call names: "Init", "ActivateApp", "LogInWithReadPermissions"
  // (permissions), "LogOut", "AppRequest" (message), "ShareLink" (address or
  // ""), "FeedShare" (to id), "GraphGet" (query), "SetAdvertiserTrackingEnabled"
  // ("true"/"false"). Queries are not logged.
  const KitCallLog& log() const { return kit().log(); }

  // Logged in with that token, or logged out (none), at once.
  void SetLoggedIn(std::optional<AccessToken> token);
  // Initialised at once, without a pending initialisation's callback.
  void SetInitialized(bool initialized);
  std::optional<bool> advertiserTracking() const { return kit().advertiserTracking_; }

  // What the requests and shares carried, in the order sent.
  const std::vector<AppRequestParams>& appRequests() const { return kit().sentAppRequests_; }
  const std::vector<LinkShareParams>& linkShares() const { return kit().sentLinkShares_; }
  const std::vector<FeedShareParams>& feedShares() const { return kit().sentFeedShares_; }

  // Each answers the oldest pending call of its kind; std::logic_error when
  // there is none. CompleteInit marks the kit initialised first; a login
  // answer with an access token logs the kit in first.
  void CompleteInit(Delivery delivery = Delivery::Now);
  void FireHideUnity(bool isGameShown, Delivery delivery = Delivery::Now);
  void AnswerLogin(LoginResult result, Delivery delivery = Delivery::Now);
  void AnswerAppRequest(AppRequestResult result, Delivery delivery = Delivery::Now);
  void AnswerShareLink(ShareResult result, Delivery delivery = Delivery::Now);
  void AnswerFeedShare(ShareResult result, Delivery delivery = Delivery::Now);
  void AnswerGraph(GraphResult result, Delivery delivery = Delivery::Now);

  // Answers built for tests.
  template <class R>
  static R Succeeded(std::string raw) {
    R r;
    r.RawResult = std::move(raw);
    return r;
  }
  template <class R>
  static R Cancelled(std::string raw) {
    R r = Succeeded<R>(std::move(raw));
    r.Cancelled = true;
    return r;
  }
  template <class R>
  static R Failed(std::string error, std::string raw = "") {
    R r = Succeeded<R>(std::move(raw));
    r.Error = std::move(error);
    return r;
  }

 private:
  static LocalSocialKit& kit() { return LocalSocialKit::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::social
