/*
 * Plays the social kit in memory: a request is logged, its callback joins the queue of its kind,
 * and an answer scheduled for the next frame takes the oldest callback there and calls it with a
 * made-up success. With held answers nothing is scheduled, so callbacks wait until a SocialDriver,
 * which shares this singleton's state as a friend, takes them. A generation number ties a
 * scheduled answer to the state it was made for. The address check behind Uri's constructor is
 * here too.
 */
#include "kits/social/local_social_kit.h"

#include <stdexcept>
#include <utility>

namespace kits::social {

namespace {

// Digits, '+', '-' and '.' are allowed only after the first character, so "h2" passes and "2h"
// does not.
bool IsSchemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A scheme, ":", and something after it (a host after "//"); no blank or
// control character.
bool IsAbsoluteAddress(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  for (std::size_t i = 0; i < colon; ++i)
    if (!IsSchemeChar(text[i], i == 0)) return false;
  if (text.compare(colon + 1, 2, "//") == 0) {
    const std::size_t host = colon + 3;
    const std::size_t end = text.find_first_of("/?#", host);
    if ((end == std::string::npos ? text.size() : end) == host) return false;
  }
  // Read as unsigned, so that UTF-8 bytes above 0x7f don't turn negative and count as control
  // characters.
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

// Takes the oldest pending callback of a kind; an empty one when a driver
// answered it already.
template <class C>
C TakeOldest(std::deque<C>& pending, const char*) {
  if (pending.empty()) return C();
  // The callback leaves the queue before anyone runs it, so one that makes a new request of its
  // kind can't be handed out twice.
  C callback = std::move(pending.front());
  pending.pop_front();
  return callback;
}

}  // namespace

Uri::Uri(std::string text) : text_(std::move(text)) {
  // Checks the member, because the parameter has been moved from by now.
  if (!IsAbsoluteAddress(text_))
    throw std::invalid_argument("Invalid URI: not an absolute address: " + text_);
}

ISocialKit& Social() {
  return LocalSocialKit::Instance();
}

LocalSocialKit& LocalSocialKit::Instance() {
  static LocalSocialKit instance;
  return instance;
}

void LocalSocialKit::AnswerLater(std::function<void()> fn) {
  // The mode is read when the request is made, not when its answer is due.
  if (answers_ == Answers::Held) return;
  // Keeps a copy of the generation. A request made at 3 and followed by a reset to 4 finds 3 != 4
  // and does nothing; otherwise it could take a callback queued after the reset.
  Deliver(Delivery::NextFrame, [this, generation = generation_, fn = std::move(fn)] {
    if (generation == generation_) fn();
  });
}

void LocalSocialKit::Init(InitCallback onInitComplete, HideCallback onHideUnity) {
  log_.Record("Init");
  inits_.push_back(std::move(onInitComplete));
  // Completion callbacks queue up, but only the latest hide callback is kept.
  hideCallback_ = std::move(onHideUnity);
  AnswerLater([this] {
    // Set before the callback, which may ask IsInitialized, and set even when the callback is
    // empty.
    initialized_ = true;
    if (InitCallback done = TakeOldest(inits_, "initialisation")) done();
  });
}

void LocalSocialKit::ActivateApp() {
  log_.Record("ActivateApp");
}

void LocalSocialKit::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                              ResultCallback<LoginResult> callback) {
  std::string joined;
  for (const std::string& p : permissions) joined += (joined.empty() ? "" : ",") + p;
  log_.Record("LogInWithReadPermissions", {joined});
  logins_.push_back(std::move(callback));
  AnswerLater([this] {
    LoginResult result;
    result.accessToken = AccessToken{kDefaultToken, kDefaultUserId};
    result.RawResult =
        std::string("{\"access_token\":\"") + kDefaultToken + "\",\"user_id\":\"" + kDefaultUserId + "\"}";
    // The kit is logged in before the callback runs, so CurrentAccessToken already agrees with the
    // result.
    token_ = result.accessToken;
    if (auto done = TakeOldest(logins_, "login")) done(result);
  });
}

void LocalSocialKit::LogOut() {
  log_.Record("LogOut");
  token_.reset();
}

void LocalSocialKit::AppRequest(const AppRequestParams& request, ResultCallback<AppRequestResult> callback) {
  log_.Record("AppRequest", {request.message});
  sentAppRequests_.push_back(request);
  appRequests_.push_back(std::move(callback));
  // Recipients are copied now, since the request is only a reference and may be gone by the next
  // frame. An absent list becomes the default friend; a present but empty one stays empty.
  AnswerLater([this, to = request.to.value_or(std::vector<std::string>{kDefaultFriendId})] {
    AppRequestResult result;
    result.RawResult = "{\"request\":\"local-request\"}";
    result.To = to;
    if (auto done = TakeOldest(appRequests_, "app request")) done(result);
  });
}

void LocalSocialKit::ShareLink(const LinkShareParams& share, ResultCallback<ShareResult> callback) {
  log_.Record("ShareLink", {share.contentURL ? share.contentURL->text() : ""});
  sentLinkShares_.push_back(share);
  linkShares_.push_back(std::move(callback));
  AnswerLater([this] {
    if (auto done = TakeOldest(linkShares_, "link share")) done(SocialResult("{\"postId\":\"local-post\"}"));
  });
}

void LocalSocialKit::FeedShare(const FeedShareParams& share, ResultCallback<ShareResult> callback) {
  log_.Record("FeedShare", {share.toId});
  sentFeedShares_.push_back(share);
  feedShares_.push_back(std::move(callback));
  AnswerLater([this] {
    if (auto done = TakeOldest(feedShares_, "feed share")) done(SocialResult("{\"postId\":\"local-post\"}"));
  });
}

void LocalSocialKit::GraphGet(const std::string& query,
                              const std::optional<std::map<std::string, std::string>>&,
                              ResultCallback<GraphResult> callback) {
  log_.Record("GraphGet", {query});
  graphRequests_.push_back(std::move(callback));
  AnswerLater([this] {
    GraphResult result;
    result.RawResult =
        std::string("{\"data\":[{\"id\":\"") + kDefaultFriendId + "\",\"name\":\"Local Friend\"}]}";
    // The same friend as in RawResult, so change the two together.
    result.ResultList = std::vector<GraphObject>{{{"id", kDefaultFriendId}, {"name", "Local Friend"}}};
    if (auto done = TakeOldest(graphRequests_, "graph request")) done(result);
  });
}

void LocalSocialKit::SetAdvertiserTrackingEnabled(bool enabled) {
  log_.Record("SetAdvertiserTrackingEnabled", {FlagText(enabled)});
  // Stays empty until the first call, which lets a driver tell "never set" from false.
  advertiserTracking_ = enabled;
}

ShareResult LocalSocialKit::SocialResult(std::string raw) {
  ShareResult result;
  result.RawResult = std::move(raw);
  return result;
}

void LocalSocialKit::ResetForTests() {
  // Counts up and never returns to zero, since a reused number would let an old answer through.
  ++generation_;
  answers_ = Answers::Default;
  log_.Clear();
  initialized_ = false;
  token_.reset();
  advertiserTracking_.reset();
  inits_.clear();
  hideCallback_ = nullptr;
  logins_.clear();
  appRequests_.clear();
  linkShares_.clear();
  feedShares_.clear();
  graphRequests_.clear();
  sentAppRequests_.clear();
  sentLinkShares_.clear();
  sentFeedShares_.clear();
}

}  // namespace kits::social
