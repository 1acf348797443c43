#include "tessel/logger/zu_log_manager.h"

#include <chrono>
#include <utility>

#include "engine/preferences.h"
#include "tasks/main_loop.h"
#include "tasks/thread_pool.h"
#include "tasks/thread_switch.h"
#include "tessel/async_utils.h"
#include "tessel/logger/zu_logger_config.h"
#include "tessel/tessel_context.h"
#include "tessel/zu_logger.h"

// In the coroutines of this module a task is made from named arguments into a
// named variable and then awaited alone: g++ 12 destroys temporaries of a
// coroutine call (a lambda turned into std::function, a braced list) twice,
// and breaks frames that await inside a condition or a comparison.

namespace Zuvanti::Tessel::Logger {

Core::IZuLogger& ZuLogManager::s_logger() {
  static Core::IZuLogger& logger = Core::ZuLogger::ClassLogger("ZuLogManager");
  return logger;
}

ZuLogManager::ZuLogManager(const std::shared_ptr<Core::TesselContext>& ctx)
    : ctx_(ctx),
      cts_(std::make_shared<tasks::CancellationTokenSource>()),
      logReceiver_(std::make_shared<ZuLogReceiver>()) {
  logReceiver_->StartReceiving();
  uploadFilesTrigger.Set();
}

std::shared_ptr<ZuLogManager> ZuLogManager::Create(const std::shared_ptr<Core::TesselContext>& ctx) {
  std::shared_ptr<ZuLogManager> manager(new ZuLogManager(ctx));
  // Both tasks hold the manager, so it outlives them whoever lets go first.
  Core::AsyncUtils::RunAsync([manager] { return manager->CheckUploadWorkerLoop(manager->cts_->Token()); },
                             manager->cts_->Token());
  manager->Subscribe();
  return manager;
}

ZuLogManager::~ZuLogManager() {
  logReceiver_->StopReceiveing();
}

void ZuLogManager::Subscribe() {
  auto context = ctx();
  if (!context) return;
  auto observer = context->lifecycleObserver();
  if (!observer) return;
  const std::weak_ptr<ZuLogManager> weak = weak_from_this();
  std::lock_guard lock(lifecycleMutex_);
  observer_ = observer;
  pauseToken_ = observer->PauseEvent.Add([weak](bool paused) {
    if (auto self = weak.lock()) self->OnAppPause(paused);
  });
  quitToken_ = observer->QuitEvent.Add([weak] {
    if (auto self = weak.lock()) self->OnAppQuit();
  });
}

void ZuLogManager::Unsubscribe() {
  std::lock_guard lock(lifecycleMutex_);
  if (auto* observer = observer_.Get()) {
    observer->PauseEvent.Remove(pauseToken_);
    observer->QuitEvent.Remove(quitToken_);
  }
  observer_.Reset();
  pauseToken_ = quitToken_ = 0;
}

void ZuLogManager::StartReceiving() {
  if (!logReceiver_->isReceiving()) logReceiver_->StartReceiving();
}

void ZuLogManager::StopReceiveing() {
  if (logReceiver_->isReceiving()) logReceiver_->StopReceiveing();
}

void ZuLogManager::StartWorker() {
  if (isWorkerRunning_.exchange(true)) return;
  {
    std::lock_guard lock(writerMutex_);
    writerActive_ = true;
  }
  auto self = shared_from_this();
  auto token = cts_->Token();
  auto writer = Core::AsyncUtils::RunAsync([self, token] { return self->WorkerLoop(token); }, token);
  WatchWriter(self, std::move(writer));
}

// The writer's end, however it ends (also when it never ran because the
// token was cancelled first), awaited from a pool thread so that noting it
// never needs the main thread that Destroy blocks.
tasks::Task<void> ZuLogManager::WatchWriter(std::shared_ptr<ZuLogManager> self, tasks::Task<void> writer) {
  co_await tasks::SwitchToThreadPool();
  try {
    co_await writer;
  } catch (...) {
    // RunAsync's error capture reports it.
  }
  self->MarkWriterEnded();
}

void ZuLogManager::MarkWriterEnded() {
  {
    std::lock_guard lock(writerMutex_);
    writerActive_ = false;
  }
  writerEnded_.notify_all();
}

bool ZuLogManager::hasWriterEnded() const {
  std::lock_guard lock(writerMutex_);
  return !writerActive_;
}

void ZuLogManager::StopWorker() {
  if (!isWorkerRunning_.exchange(false)) return;
  cts_->Cancel();
  // Set from a pool thread: a waiting task then goes on there, never inside
  // this (main-thread) caller, which may be about to block in Destroy.
  tasks::ThreadPool::Instance().Enqueue([self = shared_from_this()] { self->stopTrigger_.Set(); });
}

void ZuLogManager::Destroy() {
  StopReceiveing();
  StopWorker();
  // The uploader stops with the writer; without a writer it still must.
  if (!cts_->IsCancellationRequested()) {
    cts_->Cancel();
    tasks::ThreadPool::Instance().Enqueue([self = shared_from_this()] { self->stopTrigger_.Set(); });
  }
  Unsubscribe();
  std::unique_lock lock(writerMutex_);
  if (!writerEnded_.wait_for(lock, std::chrono::milliseconds(DESTROY_WAIT_MS),
                             [this] { return !writerActive_; })) {
    lock.unlock();
    s_logger().Warn("the log writer did not finish in time; its last lines may be missing");
  }
}

void ZuLogManager::FlushToFile() {
  s_logger().Debug("Flush");
  flushToFileTrigger.Set();
}

void ZuLogManager::OnAppPause(bool paused) {
  if (paused) FlushToFile();
}

void ZuLogManager::OnAppQuit() {
  FlushToFile();
}

void ZuLogManager::OnGamePlayerLogin(const std::string& uid, const std::string& platform,
                                     const std::string& environment) {
  bool changed = false;
  {
    std::lock_guard lock(playerMutex_);
    changed = player_.gamePlayerUID != uid;
    player_.gamePlayerUID = uid;
    player_.gamePlatform = platform;
    player_.gameEnvironment = environment;
  }
  if (changed) loginStatuesChangeTrigger.Set();
  Core::TesselContext::RunOnMainThreadLimited([uid, platform, environment] {
    engine::Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLAYER_UID, uid);
    engine::Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_PLATFORM, platform);
    engine::Preferences::SetString(ZuLoggerConfig::PERSIST_KEY_LAST_LOGIN_ENV, environment);
  });
}

void ZuLogManager::OnGamePlayerLogout() {
  std::lock_guard lock(playerMutex_);
  player_ = PlayerFields{};
}

void ZuLogManager::RequestUploadFile() {
  uploadFilesTrigger.Set();
}

ZuLogManager::PlayerFields ZuLogManager::player() const {
  std::lock_guard lock(playerMutex_);
  return player_;
}

ZuLogManager::UploadWindow ZuLogManager::uploadWindow() const {
  std::lock_guard lock(windowMutex_);
  return window_;
}

void ZuLogManager::SetUploadWindow(std::int64_t uploadTimeStart, std::int64_t uploadTimeEnd) {
  std::lock_guard lock(windowMutex_);
  window_ = UploadWindow{uploadTimeStart, uploadTimeEnd};
}

std::string ZuLogManager::writingFileName() const {
  std::lock_guard lock(playerMutex_);
  return writingFileName_;
}

void ZuLogManager::SetWritingFileName(std::string name) {
  std::lock_guard lock(playerMutex_);
  writingFileName_ = std::move(name);
}

std::atomic<bool>* ZuLogManager::WaitingFlag(Waiter waiter) {
  switch (waiter) {
    case Waiter::Writer:
      return &writerWaiting_;
    case Waiter::Uploader:
      return &uploaderWaiting_;
    case Waiter::None:
      break;
  }
  return nullptr;
}

tasks::Task<int> ZuLogManager::WaitForAny(std::vector<std::shared_ptr<ZuTrigger>> triggers,
                                          std::optional<double> timeout, Waiter waiter) {
  triggers.push_back(stopTrigger_.Get());
  std::atomic<bool>* const waiting = WaitingFlag(waiter);
  // The flag goes up once the wait is registered (the task has started), so
  // a test that sees it and steps the clock steps this wait.
  auto wait = ZuTrigger::WaitAny(triggers, timeout);
  if (waiting) waiting->store(true);
  const int which = co_await wait;
  if (waiting) waiting->store(false);
  // Triggers are set on the main thread and the clock runs there; the
  // caller goes on on the pool (see NextFrameUnlessStopped).
  co_await tasks::SwitchToThreadPool();
  co_return (which == static_cast<int>(triggers.size()) - 1) ? kStopped : which;
}

tasks::Task<bool> ZuLogManager::UnlessStopped(tasks::Task<void> work) {
  {
    std::vector<std::shared_ptr<ZuTrigger>> stops(1, stopTrigger_.Get());
    ZuTriggerWaiter stop(std::move(stops));
    std::vector<tasks::Task<void>> race;
    race.push_back(work);
    race.push_back(stop.Task());
    co_await tasks::WhenAny(race);
  }
  if (!work.IsCompleted()) co_return false;
  work.Result();  // its error, if any, goes on to the caller
  co_return true;
}

tasks::Task<bool> ZuLogManager::NextFrameUnlessStopped(Waiter waiter) {
  // The frame may come after a stop let the manager go: it holds its own.
  auto frame = [](std::shared_ptr<ZuLogManager> self, Waiter who) -> tasks::Task<void> {
    co_await tasks::NextFrame();
    // Inside the frame that ends the wait.
    if (std::atomic<bool>* waiting = self->WaitingFlag(who)) waiting->store(false);
  };
  std::shared_ptr<ZuLogManager> self = shared_from_this();
  tasks::Task<void> wait = frame(std::move(self), waiter);
  std::atomic<bool>* const waiting = WaitingFlag(waiter);
  if (waiting) waiting->store(true);
  const bool reached = co_await UnlessStopped(std::move(wait));
  if (waiting) waiting->store(false);
  // Back to the pool: an await started on the main thread would bring every
  // later step of the caller back there, a frame late each.
  if (tasks::MainLoop::Main().IsMainThread()) co_await tasks::SwitchToThreadPool();
  co_return reached;
}

tasks::Task<bool> ZuLogManager::OnMainThreadUnlessStopped(std::function<void()> step, Waiter waiter) {
  std::function<void()> onMain = [self = shared_from_this(), step = std::move(step), waiter] {
    // The main thread has come: the wait is over.
    if (std::atomic<bool>* waiting = self->WaitingFlag(waiter)) waiting->store(false);
    step();
  };
  tasks::Task<void> work = Core::AsyncUtils::BgThreadRunOnMainThreadTemporarily(std::move(onMain));
  std::atomic<bool>* const waiting = WaitingFlag(waiter);
  if (waiting) waiting->store(true);
  const bool done = co_await UnlessStopped(std::move(work));
  if (waiting) waiting->store(false);
  co_return done;
}

}  // namespace Zuvanti::Tessel::Logger
