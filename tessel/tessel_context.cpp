/*
 * Builds the kit's root context on a hidden scene object, runs it from that object's lifecycle
 * events and takes it down with it. SharedInstance creates the context under a lock; Construct
 * attaches the handlers and queues WakeUp, which loads the configuration during a later update.
 * The holder's start initialises the plugins, and login, logout, pause and focus are passed on to
 * them. Destroying the holder empties the members, so calls that need a manager first copy its
 * pointer under membersMutex_ and give up when it is null.
 */
#include "tessel/tessel_context.h"

#include <stdexcept>
#include <utility>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "netio/http_client.h"
#include "tasks/main_loop.h"
#include "tessel/async_utils.h"
#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

namespace {

// The login line's text of the extra parameters: "{k=v, k=v}" in key order.
std::string ParamsText(const std::optional<TesselExtraParams>& params) {
  // Absent parameters give an empty text but an empty map gives "{}", so the log tells the two
  // apart.
  if (!params) return {};
  std::string text = "{";
  for (const auto& [key, value] : *params) {
    // A size of 1 means only the brace is there, so the first pair gets no comma: "{", "{a=1",
    // "{a=1, b=2".
    if (text.size() > 1) text += ", ";
    text += key;
    text += '=';
    text += value;
  }
  text += '}';
  return text;
}

}  // namespace

IZuLogger& TesselContext::s_logger() {
  // A function-local static is initialised on the first call, thread-safely, and so does not
  // depend on the order of static initialisation across source files.
  static IZuLogger& logger = ZuLogger::ClassLogger("TesselContext");
  return logger;
}

TesselContext::TesselContext(engine::Handle<TesselLifecycleObserver> observer)
    : MainCancellationTokenSource(std::make_shared<tasks::CancellationTokenSource>()),
      RunOnMainThreadActionQueue(std::make_shared<ZuRunActionThrottleQueue>()),
      lifecycleObserver_(std::move(observer)) {}

std::shared_ptr<TesselContext> TesselContext::Current() {
  return s_instance.load();
}

int TesselContext::LiveFrameCount() {
  const auto live = s_instance.load();
  return live ? live->frameCount() : 0;
}

TesselContext* TesselContext::Instance() {
  return SharedInstance().get();
}

std::shared_ptr<TesselContext> TesselContext::SharedInstance() {
  if (auto live = s_instance.load()) return live;
  s_logger().Debug("Create TesselContextHolder and its lifecycle observer");
  std::lock_guard lock(s_lock);
  // Looks again because another thread may have stored a context between the first look and taking
  // the lock. The store follows Create, so no caller gets a half-built context. Nothing that runs
  // inside Create may call SharedInstance: the instance is not stored yet and s_lock cannot be
  // locked twice by one thread.
  if (auto live = s_instance.load()) return live;
  auto made = Create();
  s_instance.store(made);
  s_logger().Debug("singleton instance created");
  return made;
}

std::shared_ptr<TesselContext> TesselContext::Create() {
  if (engine::Engine::Current() == nullptr || !tasks::MainLoop::Main().IsMainThread()) {
    throw std::logic_error("TesselContext is made on the main thread of a running engine");
  }
  engine::GameObject* holder = engine::GameObject::Create(HOLDER_NAME);
  holder->SetHidden(true);
  engine::DontDestroyOnLoad(holder);
  // Woken and enabled inside the call: the observer starts with empty lists.
  auto* observer = holder->AddComponent<TesselLifecycleObserver>();
  std::shared_ptr<TesselContext> context(new TesselContext(observer));
  // A step of its own because weak_from_this and shared_from_this work only once a shared_ptr owns
  // the object, which is not yet so in the constructor.
  context->Construct();
  return context;
}

void TesselContext::Construct() {
  // The handlers hold the context weakly, so an event that arrives after it is gone does nothing.
  // A strong reference in the queue, which the context itself owns, would keep the context alive
  // until that action was run or cleared.
  const std::weak_ptr<TesselContext> weak = weak_from_this();
  auto call = [weak](void (TesselContext::*handler)()) {
    return [weak, handler] {
      if (auto self = weak.lock()) ((*self).*handler)();
    };
  };
  auto callWith = [weak](void (TesselContext::*handler)(bool)) {
    return [weak, handler](bool flag) {
      if (auto self = weak.lock()) ((*self).*handler)(flag);
    };
  };
  TesselLifecycleObserver* observer = lifecycleObserver_.Get();
  observer->StartEvent.Add(call(&TesselContext::OnHolderStart));
  observer->DestroyEvent.Add(call(&TesselContext::OnHolderDestroy));
  // First in the observer list, so the context runs first in every pass.
  observer->ScheduleUpdate(shared_from_this());
  observer->PauseEvent.Add(callWith(&TesselContext::OnAppPause));
  observer->FocusEvent.Add(callWith(&TesselContext::OnAppFocus));
  observer->QuitEvent.Add(call(&TesselContext::OnAppQuit));
  {
    std::lock_guard lock(membersMutex_);
    sessionMgr_ = std::make_shared<TesselSessionMgr>(weak);
    pluginMgr_ = std::make_shared<TesselPluginMgr>(weak);
  }
  // Queued instead of called, so config() is null until an OnUpdate pass has run WakeUp.
  RunOnMainThreadActionQueue->Enqueue(call(&TesselContext::WakeUp));
}

void TesselContext::Install() {
  ZuLogger::SetLevel(ZuLogLevel::WARN);
  TesselCoreConfig::Initialize();
  netio::HttpClient::GlobalSetup();
  Instance();
}

void TesselContext::RunOnMainThreadLimited(std::function<void()> action) {
  if (AsyncUtils::IsInMainThread()) {
    try {
      // On the main thread the action runs before this call returns, ahead of actions already
      // queued. An empty std::function is skipped, since calling it would throw.
      if (action) action();
    } catch (const std::exception& e) {
      s_logger().Warn(e);
    } catch (...) {
      s_logger().Warn("the action failed with a non-standard error");
    }
    return;
  }
  if (auto live = s_instance.load()) {
    live->RunOnMainThreadActionQueue->Enqueue(std::move(action));
    return;
  }
  s_logger().Warn("TesselContext instance is null");
}

void TesselContext::WarnDestroyed(std::string_view member) const {
  s_logger().Warn(std::string("TesselContext is destroyed; ") + std::string(member) + " does nothing");
}

std::shared_ptr<ZuPlugin> TesselContext::AddPlugin(std::optional<di::TypeKey> type) {
  auto mgr = pluginMgr();
  if (!mgr) {
    WarnDestroyed("AddPlugin");
    return nullptr;
  }
  return mgr->AddPlugin(type);
}

std::shared_ptr<ZuPlugin> TesselContext::GetPlugin(std::optional<di::TypeKey> type) const {
  auto mgr = pluginMgr();
  if (!mgr) {
    WarnDestroyed("GetPlugin");
    return nullptr;
  }
  return mgr->GetPlugin(type);
}

void TesselContext::StartUp() {
  auto mgr = pluginMgr();
  auto session = sessionMgr();
  if (!mgr || !session) {
    WarnDestroyed("StartUp");
    return;
  }
  s_logger().Event("StartUp");
  mgr->StartUpPlugins();
  // The worker is not awaited. Its way to stop is the token, which OnHolderDestroy cancels.
  TaskExtensions::CaptureErrors(session->StartWorker(MainCancellationTokenSource->Token()));
}

void TesselContext::OnGamePlayerLogin(const std::string& uid,
                                      const std::optional<TesselExtraParams>& extraParams) {
  auto mgr = pluginMgr();
  if (!mgr) {
    WarnDestroyed("OnGamePlayerLogin");
    return;
  }
  s_logger().Event("OnGamePlayerLogin: " + uid + " " + ParamsText(extraParams));
  // The local shared pointer keeps the manager alive through the loop, even if a plugin's hook
  // brings the holder down and pluginMgr_ is reset.
  mgr->ForEachPluginDo([&](ZuPlugin& p) { p.OnGamePlayerLogin(uid, extraParams); });
}

void TesselContext::OnGamePlayerLogout() {
  auto mgr = pluginMgr();
  if (!mgr) {
    WarnDestroyed("OnGamePlayerLogout");
    return;
  }
  s_logger().Event("OnGamePlayerLogout");
  mgr->ForEachPluginDo([](ZuPlugin& p) { p.OnGamePlayerLogout(); });
}

void TesselContext::OnUpdate() {
  if (destroyed_.load()) return;
  // Relaxed order is enough: other threads read this number by itself through LiveFrameCount, and
  // no other data is published with it.
  frameCount_.store(static_cast<std::int32_t>(engine::Time::frameCount()), std::memory_order_relaxed);
  RunOnMainThreadActionQueue->ExecuteTimeAtMost(THROTTLE_BUDGET_MS);
}

// Hands out a shared copy, so a caller can go on using the object while OnHolderDestroy resets the
// member.
std::shared_ptr<TesselCoreConfig> TesselContext::config() const {
  std::lock_guard lock(membersMutex_);
  return config_;
}

std::shared_ptr<TesselSessionMgr> TesselContext::sessionMgr() const {
  std::lock_guard lock(membersMutex_);
  return sessionMgr_;
}

std::shared_ptr<TesselPluginMgr> TesselContext::pluginMgr() const {
  std::lock_guard lock(membersMutex_);
  return pluginMgr_;
}

engine::Handle<TesselLifecycleObserver> TesselContext::lifecycleObserver() const {
  std::lock_guard lock(membersMutex_);
  return lifecycleObserver_;
}

void TesselContext::OnHolderStart() {
  auto mgr = pluginMgr();
  if (!mgr) return;
  // Initialisation comes first, so that a StartUp requested before the holder started is carried
  // out on initialised plugins.
  mgr->InitializePlugins();
  mgr->StartUpPluginsIfRequested();
}

void TesselContext::WakeUp() {
  TesselCoreConfig::SetApplicationPersistentDataPath(engine::Application::persistentDataPath().string());
  netio::HttpClient::GlobalSetup();
  auto loaded = TesselCoreConfig::Load();
  {
    std::lock_guard lock(membersMutex_);
    // Tested under the mutex that OnHolderDestroy takes after raising the flag. Either the flag is
    // seen here, or config_ is stored first and the reset there clears it.
    if (destroyed_.load()) return;
    config_ = loaded;
  }
  if (!loaded) {
    s_logger().Error("TesselCoreConfig not found!");
  } else {
    s_logger().Info(loaded->ToString());
  }
}

void TesselContext::OnAppPause(bool paused) {
  if (auto mgr = pluginMgr()) mgr->ForEachPluginDo([paused](ZuPlugin& p) { p.OnAppPause(paused); });
}

void TesselContext::OnAppFocus(bool focused) {
  if (auto mgr = pluginMgr()) mgr->ForEachPluginDo([focused](ZuPlugin& p) { p.OnAppFocus(focused); });
}

void TesselContext::OnAppQuit() {
  netio::HttpClient::GlobalShutdown();
  if (auto live = s_instance.load()) {
    // Destroying the holder raises the observer's DestroyEvent, which leads to OnHolderDestroy.
    if (auto observer = live->lifecycleObserver()) engine::DestroyImmediate(observer->gameObject());
  }
}

void TesselContext::OnHolderDestroy() {
  const auto keepAlive = shared_from_this();  // Instance lets go below
  // Cancelled before the managers go, so the session worker is told to stop first. The flag after
  // it keeps OnUpdate from running more queued actions.
  MainCancellationTokenSource->Cancel();
  destroyed_.store(true);
  std::shared_ptr<TesselPluginMgr> mgr;
  {
    std::lock_guard lock(membersMutex_);
    mgr = pluginMgr_;
  }
  // Called without the lock, because plugin code may come back through accessors such as
  // pluginMgr() or config(), which take the same non-recursive mutex. The member is still set
  // during this call.
  if (mgr) mgr->Destroy();
  {
    std::lock_guard lock(membersMutex_);
    pluginMgr_.reset();
    sessionMgr_.reset();
    lifecycleObserver_.Reset();
    config_.reset();
  }
  RunOnMainThreadActionQueue->Clear();
  std::shared_ptr<TesselContext> expected = keepAlive;
  // Clears the instance only if it is still this context, so a newer one stays in place. A failed
  // exchange overwrites its first argument, hence the separate copy of keepAlive.
  s_instance.compare_exchange_strong(expected, nullptr);
}

void TesselContext::ResetForTests() {
  if (auto live = s_instance.load()) {
    if (auto observer = live->lifecycleObserver()) {
      engine::DestroyImmediate(observer->gameObject());
    }
  }
  // Also covers a context whose observer was already gone, where no holder was destroyed above.
  s_instance.store(nullptr);
}

}  // namespace Zuvanti::Tessel::Core
