// The session worker of the context: logs the device in to the log service
// once (retrying with growing waits until it succeeds), then pulls at the
// service's interval for as long as the context lives, handing every reply
// to the plugins.
//
//   auto session = std::make_shared<TesselSessionMgr>(weakContext);
//   TaskExtensions::CaptureErrors(session->StartWorker(cancel.Token()));   // main thread
//   bool in = session->isLoggedIn();
//   std::optional<std::string> token = session->accessToken();           // any thread
//
// Own it by std::shared_ptr: a running worker keeps it alive. The worker is a
// chain of continuations on the main thread; the reply handlers run on pool
// threads and change the login state there. Waits count real time (the
// virtual clock's, under one) and end early when the token is cancelled; a
// request under way is never aborted.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "proto/logsrv_api.pb.h"
#include "tasks/cancellation.h"
#include "tasks/task.h"
#include "tessel/tessel_request.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;
class TesselContext;

class TesselSessionMgr : public std::enable_shared_from_this<TesselSessionMgr> {
 private:
  // What the request hooks share with the worker; they hold it, not the
  // worker, so a late reply never reaches a worker that is gone.
  struct Session {
    std::weak_ptr<TesselContext> ctx;
    std::atomic<bool> isLoggedIn{false};
    mutable std::mutex tokenMutex;
    std::shared_ptr<const std::string> accessToken;  // guarded by tokenMutex
  };

  // First: the request objects are built on it.
  const std::shared_ptr<Session> session_;

 public:
  using LoginRequest =
      TesselRequest<zuvanti::tessel::proto::LogSrvLoginReq, zuvanti::tessel::proto::LogSrvLoginRsp>;
  using PullRequest =
      TesselRequest<zuvanti::tessel::proto::LogSrvPullReq, zuvanti::tessel::proto::LogSrvPullRsp>;

  // Milliseconds between the login and the first pull.
  static constexpr int FIRST_PULL_DELAY_MS = 10000;
  // Seconds before the second login attempt; each later wait is 10 s longer,
  // up to 120 s.
  static constexpr int LOGIN_RETRY_STEP_SECONDS = 10;
  static constexpr int LOGIN_RETRY_MAX_SECONDS = 120;

  // Stores the context and builds the two request objects; starts nothing.
  explicit TesselSessionMgr(std::weak_ptr<TesselContext> ctx);

  // Main thread. Logs in, waits 10 s, then pulls until the token is
  // cancelled; logs "worker stopped" when it ends by cancellation. Any other
  // error (the device identification's, say) ends the task with it.
  tasks::Task<void> StartWorker(tasks::CancellationToken cancellationToken);
  // Main thread. Login attempts until one succeeds or the token is cancelled.
  tasks::Task<void> WaitForTesselLoggedInTillDeath(tasks::CancellationToken cancellationToken);
  // Main thread. One pull, then the pull interval, until the token is cancelled.
  tasks::Task<void> PullLoop(tasks::CancellationToken cancellationToken);
  // Main thread. True at once when logged in; else the success of one login
  // attempt, joining one that is under way.
  tasks::Task<bool> WaitForTesselLoggedIn(tasks::CancellationToken cancellationToken);

  // False until a login succeeds; never reset by the worker. Any thread.
  bool isLoggedIn() const { return session_->isLoggedIn.load(); }
  void isLoggedIn(bool value) { session_->isLoggedIn.store(value); }
  // The successful login's token, none before it; replaced whole, so any
  // thread reads one token or the previous one.
  std::optional<std::string> accessToken() const;

  const std::shared_ptr<LoginRequest> loginRequest;
  const std::shared_ptr<PullRequest> pullRequest;

  // Tag "TesselSessionMgr", prefix "Tessel".
  static IZuLogger& s_logger();

 private:
  static std::shared_ptr<LoginRequest> MakeLoginRequest(const std::shared_ptr<Session>& session);
  static std::shared_ptr<PullRequest> MakePullRequest(const std::shared_ptr<Session>& session);
  static tasks::Task<zuvanti::tessel::proto::LogSrvLoginReq> BuildLoginReq(std::shared_ptr<Session> session);
  static tasks::Task<bool> OnLoginRsp(std::shared_ptr<Session> session,
                                      const zuvanti::tessel::proto::LogSrvLoginRsp& rsp);
  static tasks::Task<zuvanti::tessel::proto::LogSrvPullReq> BuildPullReq(std::shared_ptr<Session> session);
  static tasks::Task<bool> OnPullRsp(std::shared_ptr<Session> session,
                                     const zuvanti::tessel::proto::LogSrvPullRsp& rsp);
  static std::string PullQuery(const Session& session);
};

}  // namespace Zuvanti::Tessel::Core
