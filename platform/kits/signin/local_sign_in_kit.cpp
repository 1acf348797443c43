/*
 * Holds the requests of every manager in one queue, each marked with its manager's number. A
 * request gets its answer as a ready-to-call closure, either at once in Add under default answers
 * or later from a SignInDriver through Answer. The closure waits in the queue until the owning
 * manager's Update calls DeliverArrived, so callbacks run inside Update and not inside the call
 * that made the request. Nothing here is locked, so managers, driver and kit have to be used from
 * one thread.
 */
#include "kits/signin/local_sign_in_kit.h"

#include <utility>
#include <vector>

#include "engine/application.h"

namespace kits::signin {

std::string CredentialStateName(CredentialState state) {
  switch (state) {
    case CredentialState::Revoked:
      return "Revoked";
    case CredentialState::Authorized:
      return "Authorized";
    case CredentialState::NotFound:
      return "NotFound";
    case CredentialState::Transferred:
      return "Transferred";
  }
  return std::to_string(static_cast<int>(state));
}

std::string AuthorizationErrorCodeName(AuthorizationErrorCode code) {
  switch (code) {
    case AuthorizationErrorCode::Unknown:
      return "Unknown";
    case AuthorizationErrorCode::Canceled:
      return "Canceled";
    case AuthorizationErrorCode::InvalidResponse:
      return "InvalidResponse";
    case AuthorizationErrorCode::NotHandled:
      return "NotHandled";
    case AuthorizationErrorCode::Failed:
      return "Failed";
  }
  return std::to_string(static_cast<int>(code));
}

AuthorizationErrorCode AuthorizationError::GetAuthorizationErrorCode() const {
  // Codes from 1000 to 1004 are cast as they are, and any other, such as 999 or 1005, counts as
  // Unknown. ToString still shows the raw number.
  if (code < 1000 || code > 1004) return AuthorizationErrorCode::Unknown;
  return static_cast<AuthorizationErrorCode>(code);
}

std::string AuthorizationError::ToString() const {
  return "AuthorizationError " + std::to_string(code) + ": " + description;
}

// A manager is a handle on the kit's requests that carry its number.
class LocalAppleAuthManager final : public IAppleAuthManager {
 public:
  explicit LocalAppleAuthManager(std::uint64_t id) : id_(id) {}
  // Requests still queued go with their manager, so their callbacks are not called after it is
  // gone.
  ~LocalAppleAuthManager() override { LocalSignInKit::Instance().DropManager(id_); }

  void Update() override { LocalSignInKit::Instance().DeliverArrived(id_); }

  void GetCredentialState(const std::string& userId, std::function<void(CredentialState)> onSuccess,
                          ErrorCallback onError) override {
    LocalSignInKit& kit = LocalSignInKit::Instance();
    kit.log().Record("GetCredentialState", {userId});
    // The login flag keeps its default of false, which is what marks this as a state query.
    LocalSignInKit::Request request;
    request.manager = id_;
    request.userId = userId;
    request.onState = std::move(onSuccess);
    request.onError = std::move(onError);
    kit.Add(std::move(request));
  }

  void LoginWithAppleId(LoginOptions options, std::function<void(const AppleIdCredential&)> onSuccess,
                        ErrorCallback onError) override {
    LocalSignInKit& kit = LocalSignInKit::Instance();
    kit.log().Record("LoginWithAppleId", {std::to_string(static_cast<int>(options))});
    LocalSignInKit::Request request;
    request.manager = id_;
    request.login = true;
    request.onCredential = std::move(onSuccess);
    request.onError = std::move(onError);
    kit.Add(std::move(request));
  }

 private:
  std::uint64_t id_;
};

ISignInKit& SignIn() {
  return LocalSignInKit::Instance();
}

LocalSignInKit& LocalSignInKit::Instance() {
  static LocalSignInKit instance;
  return instance;
}

bool LocalSignInKit::IsCurrentPlatformSupported() const {
  return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
}

std::unique_ptr<IAppleAuthManager> LocalSignInKit::CreateManager(const PayloadDeserializer&) {
  log_.Record("CreateManager");
  // The counter is not set back by ResetForTests, so a manager that outlives a reset cannot share
  // its number with a newer one and receive its answers.
  return std::make_unique<LocalAppleAuthManager>(nextManager_++);
}

void LocalSignInKit::Add(Request request) {
  // The answer is fixed when the request is made, not when it is delivered. Under held answers it
  // stays empty, which marks the request as pending.
  if (answers_ == Answers::Default) request.answer = DefaultAnswer(request);
  requests_.push_back(std::move(request));
}

std::function<void()> LocalSignInKit::DefaultAnswer(Request& request) {
  if (!request.login) {
    // Looks at the users signed in at this moment: a query made before the first login gives
    // NotFound, even if the login follows before the next Update.
    const CredentialState state =
        signedIn_.count(request.userId) ? CredentialState::Authorized : CredentialState::NotFound;
    return [callback = request.onState, state] { callback(state); };
  }
  const std::string code = "local-code-" + std::to_string(++loginCount_);
  // The user counts as signed in as soon as the login is requested, before its callback has run.
  signedIn_.insert(kDefaultUser);
  AppleIdCredential credential{kDefaultUser, {code.begin(), code.end()}};
  return [callback = request.onCredential, credential] { callback(credential); };
}

bool LocalSignInKit::Answer(bool login, const std::function<std::function<void()>(Request&)>& makeAnswer) {
  for (Request& request : requests_) {
    // Requests of the other kind are passed over, and so are those already answered but waiting
    // for Update, so repeated calls move on to the next request. The manager plays no part in the
    // choice.
    if (request.login != login || request.answer) continue;
    request.answer = makeAnswer(request);
    return true;
  }
  return false;
}

// The arrived answers are taken out first: a callback may make new requests.
void LocalSignInKit::DeliverArrived(std::uint64_t manager) {
  std::vector<std::function<void()>> arrived;
  for (auto it = requests_.begin(); it != requests_.end();) {
    // With an answered and an unanswered request of manager 1 and an answered one of manager 2, an
    // Update of manager 1 takes only the first and leaves the other two queued.
    if (it->manager == manager && it->answer) {
      arrived.push_back(std::move(it->answer));
      // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
      it = requests_.erase(it);
    } else {
      ++it;
    }
  }
  // Runs in the order the requests were made, whatever order they were answered in. A request made
  // by one of these callbacks waits for a later Update, even when its answer is already there.
  for (auto& answer : arrived) answer();
}

void LocalSignInKit::DropManager(std::uint64_t manager) {
  std::erase_if(requests_, [manager](const Request& r) { return r.manager == manager; });
}

void LocalSignInKit::ResetForTests() {
  answers_ = Answers::Default;
  log_.Clear();
  loginCount_ = 0;
  signedIn_.clear();
  requests_.clear();
}

}  // namespace kits::signin
