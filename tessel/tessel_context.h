// The kit's root object, one per process: it owns the plugin manager, the
// session worker, the configuration and the throttled main-thread queue,
// turns its holder's lifecycle notifications into plugin hooks, and offers
// the scripts their entry points.
//
//   TesselContext::Install();                                   // engine load hook, before the first scene
//   TesselContext* ctx = TesselContext::Instance();              // made on first read
//   ctx->AddPlugin(di::KeyOf<ZuLoggerPlugin>());
//   ctx->StartUp();
//   ctx->OnGamePlayerLogin("u1", TesselExtraParams{{"Platform", "android"}});
//   TesselContext::RunOnMainThreadLimited([] { ... });          // any thread
//
// The holder is the hidden persistent scene object "TesselContextHolder"
// with the lifecycle observer on it. When it is destroyed (at quit) the
// context lets go of its managers and of Instance; a later Instance builds a
// new holder and context. Calls on a destroyed context (a script that kept
// it) log a warning and do nothing. Main thread, except Instance once the
// context exists, Current, LiveFrameCount and RunOnMainThreadLimited.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "di/type_key.h"
#include "engine/object.h"
#include "tasks/cancellation.h"
#include "tessel/tessel_core_config.h"
#include "tessel/tessel_lifecycle_observer.h"
#include "tessel/tessel_plugin_mgr.h"
#include "tessel/tessel_session_mgr.h"
#include "tessel/zu_plugin.h"
#include "tessel/zu_run_action_throttle_queue.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;

class TesselContext : public IOnUpdateObserver, public std::enable_shared_from_this<TesselContext> {
 public:
  static constexpr const char* HOLDER_NAME = "TesselContextHolder";
  // Milliseconds of queued actions the per-frame step runs at most.
  static constexpr int THROTTLE_BUDGET_MS = 5;

  // The context, made (with its holder) on first read; main thread for that
  // first read (elsewhere std::logic_error).
  static TesselContext* Instance();
  // The same as a shared owner, for holders that may outlive the context.
  static std::shared_ptr<TesselContext> SharedInstance();
  // The live context or null; never makes one.
  static std::shared_ptr<TesselContext> Current();
  // The live context's frameCount, 0 without one; any thread.
  static int LiveFrameCount();

  // The engine load hook (before the first scene): the kit's log level,
  // TesselCoreConfig::Initialize, the HTTP client's set-up, Instance.
  static void Install();
  // On the main thread: runs the action now (an error is logged as a
  // warning). Elsewhere: queues it on the live context's throttled queue;
  // without a context the action is dropped with a warning.
  static void RunOnMainThreadLimited(std::function<void()> action);

  std::shared_ptr<ZuPlugin> AddPlugin(std::optional<di::TypeKey> type);
  template <class T>
  std::shared_ptr<T> AddPlugin() {
    auto mgr = pluginMgr();
    if (!mgr) {
      WarnDestroyed("AddPlugin");
      return nullptr;
    }
    return mgr->template AddPlugin<T>();
  }
  std::shared_ptr<ZuPlugin> GetPlugin(std::optional<di::TypeKey> type) const;
  template <class T>
  std::shared_ptr<T> GetPlugin() const {
    auto mgr = pluginMgr();
    if (!mgr) {
      WarnDestroyed("GetPlugin");
      return nullptr;
    }
    return mgr->template GetPlugin<T>();
  }
  // Starts the plugins (or asks for it until they are initialised) and one
  // session worker; returns at once.
  void StartUp();
  void OnGamePlayerLogin(const std::string& uid,
                         const std::optional<TesselExtraParams>& extraParams = std::nullopt);
  void OnGamePlayerLogout();
  // The per-frame step: frameCount, then the throttled queue for 5 ms.
  void OnUpdate() override;

  std::shared_ptr<TesselCoreConfig> config() const;
  std::shared_ptr<TesselSessionMgr> sessionMgr() const;
  std::shared_ptr<TesselPluginMgr> pluginMgr() const;
  engine::Handle<TesselLifecycleObserver> lifecycleObserver() const;
  int frameCount() const { return frameCount_.load(std::memory_order_relaxed); }
  bool isDestroyed() const { return destroyed_.load(); }

  // Made at construction, cancelled at destruction; stops the session worker.
  const std::shared_ptr<tasks::CancellationTokenSource> MainCancellationTokenSource;
  const std::shared_ptr<ZuRunActionThrottleQueue> RunOnMainThreadActionQueue;

  // Destroys the live context's holder at once (as a quit does, without
  // the HTTP shut-down) so the next test starts without one.
  static void ResetForTests();

 private:
  explicit TesselContext(engine::Handle<TesselLifecycleObserver> observer);
  static IZuLogger& s_logger();
  static std::shared_ptr<TesselContext> Create();
  void Construct();
  void WarnDestroyed(std::string_view member) const;

  void OnHolderStart();
  void OnHolderDestroy();
  void OnAppPause(bool paused);
  void OnAppFocus(bool focused);
  void OnAppQuit();
  void WakeUp();

  mutable std::mutex membersMutex_;
  std::shared_ptr<TesselCoreConfig> config_;                   // guarded by membersMutex_
  std::shared_ptr<TesselSessionMgr> sessionMgr_;               // guarded by membersMutex_
  std::shared_ptr<TesselPluginMgr> pluginMgr_;                 // guarded by membersMutex_
  engine::Handle<TesselLifecycleObserver> lifecycleObserver_;  // guarded by membersMutex_
  std::atomic<std::int32_t> frameCount_{0};
  std::atomic<bool> destroyed_{false};

  static inline std::mutex s_lock;  // the class-wide creation lock
  static inline std::atomic<std::shared_ptr<TesselContext>> s_instance;
};

}  // namespace Zuvanti::Tessel::Core
