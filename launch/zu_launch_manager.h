// ZuLaunchManager: the client's entry behaviour. Put on one object of the
// first scene, it makes that object persistent and builds the running system
// in a fixed order: the asset package, the "Native" object, tweens and
// delegate factories, the 23 components of the launch table, the built-in
// configuration list, the safe area, the Lua global "RestartGame", and then
// the Lua host's main script. It owns the game restart and forwards pause
// and quit to the scripts.
//
//   engine.RegisterScene("Launch", [] {
//     engine::GameObject::Create("Launch")->AddComponent<ZuFramework::ZuLaunchManager>();
//   });
//
// Main thread only. A failing start-up step is logged by the engine and ends
// the start-up there.
#pragma once

#include <deque>
#include <functional>

#include "core/zu_logger.h"
#include "core/zu_manager.h"
#include "engine/routine.h"

namespace ZuFramework {

class ZuLaunchManager : public ZuManager {
 public:
  // The Lua global the launch registers for the scripts.
  static constexpr const char* kRestartGameGlobal = "RestartGame";
  static constexpr const char* kReporterName = "Reporter";
  static constexpr const char* kAssetPackageName = "AssetPackage";

  // The launch component; set at wake, never cleared while it lives.
  static ZuLaunchManager* Instance() { return s_instance; }
  // Class logger "ZuLaunchManager" with the framework prefix tag.
  static IZuLogger& s_logger();

  // Instance, persistence, then the start-up task.
  void Awake() override;
  void OnDestroy() override;

  // The start-up task: three steps, each after the task awaited at the end of
  // the one before it has ended (whatever its outcome).
  engine::Routine InitSetting();
  // The 23 components of the launch table, in order, each woken as it is added.
  virtual void AddComponents();

  // The asset-package start: the "AssetPackage" object and its components,
  // the backup restore, verification by hash, download-on-load, the version
  // initialisation and the bootstrap script load.
  static engine::Routine InitAssetPackage();
  // The "Native" object with its NativeReceiver, made when missing.
  static void InitNative();
  // The patch manager's initialisation, unless bundle simulation is on.
  static engine::Routine InitZuAsset();

  // The Lua global "RestartGame": starts a restart on the framework's task
  // host and returns at once. A restart asked for while one runs runs after
  // it, so the patch state is never torn between two restarts.
  static void RestartGame();
  // One restart: script bundles cleared, "DestroyGame", every component's
  // Restart, the patch initialisation, the main script again.
  engine::Routine RestartInCoroutine();
  // Restarts started and not yet ended (running or waiting for their turn).
  static std::size_t pendingRestarts() { return s_restartLine.size(); }

  // Calls the callback once at the end of the current frame when the launch
  // object is active; otherwise logs an error and drops it.
  void CallAtNextFrame(std::function<void()> callback);

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Forgets Instance and the restart line; for tests.
  static void ResetForTests();

 private:
  static engine::Routine CallAtEndOfFrame(std::function<void()> callback);

  static inline ZuLaunchManager* s_instance = nullptr;
  // Restarts in the order they were asked for; the first one runs.
  static inline std::deque<std::uint64_t> s_restartLine;
  static inline std::uint64_t s_nextRestart = 0;
};

}  // namespace ZuFramework
