// The session worker of the context: logs the device in to the log service
// and pulls at the service's interval. This first form only records that a
// worker was started; the login and pull loop come with the request
// pipeline.
//
//   tasks::Task<void> worker = sessionMgr->StartWorker(cancel.Token());
#pragma once

#include <atomic>
#include <memory>

#include "tasks/cancellation.h"
#include "tasks/task.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;
class TesselContext;

class TesselSessionMgr {
 public:
  explicit TesselSessionMgr(std::weak_ptr<TesselContext> ctx) : ctx_(std::move(ctx)) {}

  // One worker per call. This first form counts the start and ends at once
  // (cancelled when the token already is).
  tasks::Task<void> StartWorker(tasks::CancellationToken token);
  // Workers started so far.
  int startedWorkerCount() const { return startedWorkers_.load(); }

 private:
  static IZuLogger& s_logger();

  std::weak_ptr<TesselContext> ctx_;
  std::atomic<int> startedWorkers_{0};
};

}  // namespace Zuvanti::Tessel::Core
