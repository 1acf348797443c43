/*
 * Moves work between pool threads and the main thread. Plain actions go into one shared queue,
 * which the hidden proxy drains in its Update; the coroutines hop with NextFrame and
 * SwitchToThreadPool instead. Install must run on the main thread first, as IsInMainThread
 * compares against the context it records; until then even main-thread actions are queued.
 */
#include "tessel/async_utils.h"

#include <string>

#include "engine/game_object.h"
#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

AsyncUtilsUpdateProxy::AsyncUtilsUpdateProxy() : actionQueue(AsyncUtils::MainThreadQueue()) {}

void AsyncUtilsUpdateProxy::Update() {
  actionQueue->Drain(
      [](const std::function<void()>& action) {
        // Calling an empty std::function would throw std::bad_function_call, so empty actions are
        // skipped.
        if (action) action();
      },
      kDrainPasses);
}

void AsyncUtilsUpdateProxy::OnApplicationQuit() {
  actionQueue->Clear();
}

IZuLogger& AsyncUtils::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("AsyncUtils");
  return logger;
}

// The heap object is never deleted, so a thread still running during static destruction can still
// enqueue.
const std::shared_ptr<ZuActionQueue>& AsyncUtils::MainThreadQueue() {
  // A failing action is logged at error level and the drain goes on.
  static const auto* queue = new std::shared_ptr<ZuActionQueue>(std::make_shared<ZuActionQueue>(
      [](std::exception_ptr error) { LogErrorOf(s_logger(), error, "a main-thread action failed"); }));
  return *queue;
}

void AsyncUtils::Install() {
  // Stored before the early return, so a repeated Install records the calling thread again even
  // when it keeps the live proxy.
  s_mainSynchronizationContext.store(tasks::MainThreadContext::Current(), std::memory_order_release);
  if (s_updateProxy) return;
  engine::GameObject* holder = engine::GameObject::Create(HOLDER_NAME);
  holder->SetHidden(true);
  engine::DontDestroyOnLoad(holder);
  s_updateProxy = holder->AddComponent<AsyncUtilsUpdateProxy>();
}

bool AsyncUtils::IsInMainThread() {
  tasks::MainThreadContext* main = s_mainSynchronizationContext.load(std::memory_order_acquire);
  return main != nullptr && tasks::MainThreadContext::Current() == main;
}

void AsyncUtils::RunOnMainThread(std::function<void()> action) {
  // An action run at once on the main thread overtakes those still queued by other threads.
  if (IsInMainThread()) {
    if (action) action();
    return;
  }
  MainThreadQueue()->Enqueue(std::move(action));
}

tasks::Task<void> AsyncUtils::BgThreadRunOnMainThreadTemporarily(std::function<void()> action) {
  co_await tasks::NextFrame();
  if (action) action();
  co_await tasks::SwitchToThreadPool();
}

tasks::Task<void> AsyncUtils::RunOnMainThreadFromBackgroundAsync(
    std::function<tasks::Task<void>()> function) {
  co_await tasks::NextFrame();
  if (function) co_await function();
  co_await tasks::SwitchToThreadPool();
}

void AsyncUtils::ResetForTests() {
  s_mainSynchronizationContext.store(nullptr, std::memory_order_release);
  s_updateProxy.Reset();
  MainThreadQueue()->Clear();
}

IZuLogger& TaskExtensions::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("Task");
  return logger;
}

// Needs a non-null error, as rethrowing a null one is undefined; Capture checks this. Rethrowing
// lets the handlers choose the log level by type.
void TaskExtensions::LogOutcome(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const tasks::TaskCanceled& e) {
    s_logger().Debug(e);
  } catch (const std::exception& e) {
    s_logger().Error(e);
  } catch (...) {
    s_logger().Error("a task failed with a non-standard error");
  }
}

}  // namespace Zuvanti::Tessel::Core
