// The headless engine: the scene, the frame loop and its clock, load hooks,
// scenes, application events and the main-thread queue.
//
//   engine::Engine engine(engine::EngineOptions().WithPersistentDataPath(dir).WithFps(60));
//   engine.AddLoadHook(engine::LoadTiming::Earliest, [] { ... });
//   engine.RegisterScene("Launch", [] { engine::GameObject::Create("Launch")->AddComponent<Boot>(); });
//   engine.Boot("Launch");            // load hooks in order, then the scene
//   engine.RunFrames(60, 1.0 / 60);   // or RunFor(10.0), or TickUntil(cond, 2.0)
//   engine.Quit();                    // quit broadcast, objects destroyed
//
// One engine per process at a time (Engine::Current()). Everything but Post
// and the thread-safe time read is main thread only: the thread that
// constructed the engine.
//
// One Tick: advance the clock; drain the main-thread queue; apply the input
// queued since the last frame; frame steps at EarlyUpdate; Start for
// components not yet started (in order of addition); the fixed steps (0.02 s
// of game time each) with FixedUpdate, the physics step and fixed-step waits; Update; routines
// waiting for the next frame, for time, a condition or an operation; task
// waits at Update; frame steps before LateUpdate; LateUpdate; task waits at
// LateUpdate; frame steps after LateUpdate; end-of-frame routine and task
// waits; end-of-frame steps; deferred destroys; frame count + 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/console.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/routine.h"
#include "engine/transform.h"

namespace di {
class TypeRegistry;
}

namespace engine {

struct EngineOptions {
  std::filesystem::path persistentDataPath;  // created when missing (if set)
  std::filesystem::path contentPath;         // built-in content (read only)
  std::filesystem::path temporaryPath;       // empty: the system's temporary folder
  bool virtualClock = true;                  // false: wall clock
  double fps = 60;                           // frame rate of Tick() and the run helpers
  // The type registry that names component types (templates, look-ups and
  // calls by name); null: di::TypeRegistry::Program(). Not owned.
  const di::TypeRegistry* typeRegistry = nullptr;

  // Chainable setters (designated initializers trip -Wmissing-field-initializers on g++ 12).
  EngineOptions& WithPersistentDataPath(std::filesystem::path p) {
    persistentDataPath = std::move(p);
    return *this;
  }
  EngineOptions& WithContentPath(std::filesystem::path p) {
    contentPath = std::move(p);
    return *this;
  }
  EngineOptions& WithTemporaryPath(std::filesystem::path p) {
    temporaryPath = std::move(p);
    return *this;
  }
  EngineOptions& WithVirtualClock(bool on) {
    virtualClock = on;
    return *this;
  }
  EngineOptions& WithFps(double framesPerSecond) {
    fps = framesPerSecond;
    return *this;
  }
  EngineOptions& WithTypeRegistry(const di::TypeRegistry* registry) {
    typeRegistry = registry;
    return *this;
  }
};

// Load-hook timings, in the order Boot runs them.
enum class LoadTiming {
  Earliest,            // before code modules are announced as loaded
  AfterModulesLoaded,  // right after every code module is loaded
  BeforeFirstScene,    // just before the first scene is built
  AfterFirstScene,     // right after it
};

// Where a frame step runs in the frame (see Engine::AddFrameStep).
enum class FrameStepPoint {
  EarlyUpdate,       // after the main-thread queue and the frame's input, before Start
  BeforeLateUpdate,  // after Update, its routines and task waits
  AfterLateUpdate,   // after LateUpdate and its task waits
  EndOfFrame,        // after end-of-frame routines and task waits, before deferred destroys
};

class RoutineScheduler;
namespace detail {
class TreeBuilder;
class InputState;
class PhysicsWorld;
}  // namespace detail

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  // Destroys every remaining object (disable and destroy callbacks run) without
  // the quit broadcast; that is Quit's.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The live engine, or null.
  static Engine* Current();

  const EngineOptions& options() const { return options_; }
  const std::filesystem::path& persistentDataPath() const { return options_.persistentDataPath; }
  const std::filesystem::path& contentPath() const { return options_.contentPath; }
  const std::filesystem::path& temporaryPath() const { return options_.temporaryPath; }

  // ---- Load hooks and scenes
  // Hooks of one timing run in the order they were added.
  void AddLoadHook(LoadTiming timing, std::function<void()> hook);
  void RegisterScene(std::string name, std::function<void()> builder);
  bool HasScene(std::string_view name) const;
  // Runs the hooks (Earliest, AfterModulesLoaded, BeforeFirstScene), loads
  // firstScene, runs the AfterFirstScene hooks. A hook that throws is written
  // to the console and the boot goes on. Once per engine (std::logic_error).
  // An unknown scene is std::invalid_argument, after the earlier hooks ran.
  void Boot(std::string_view firstScene);
  bool booted() const { return booted_; }
  // Destroys every root object that is not persistent (at once, with their
  // callbacks), then runs the scene's builder. Unknown: std::invalid_argument.
  void LoadScene(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }

  // ---- Frame steps: work a platform library runs every frame at a point.
  // Steps of a point run in order of registration; a step added while its
  // point runs first runs in the next frame; a removed one never runs again.
  // A throwing step is written to the console and the frame goes on.
  using FrameStepId = std::uint64_t;
  FrameStepId AddFrameStep(FrameStepPoint point, std::function<void()> step);
  // False when there is no such step (any more).
  bool RemoveFrameStep(FrameStepId id);

  // ---- Frame loop
  // One frame: 1/fps of virtual time, or the wall time since the last frame.
  void Tick();
  // One frame of dt seconds (virtual clock; a wall clock measures instead).
  void Tick(double dt);
  // n frames of dt seconds each (dt <= 0: 1/fps). Stops early on quit.
  void RunFrames(std::int64_t n, double dt = 0);
  // Frames of 1/fps until the unscaled time has advanced by seconds; a wall
  // clock paces them at fps. Stops early on quit.
  void RunFor(double seconds);
  // For waits on real input/output: ticks until condition() is true or
  // realTimeCapSeconds of wall time have passed. Between frames it waits on a
  // condition variable for at most 1/fps (woken early by Post); each frame
  // advances game time by the wall time since the last one, capped at 1/fps,
  // so game time never runs ahead of real time. Returns condition()'s last value.
  bool TickUntil(const std::function<bool()>& condition, double realTimeCapSeconds);
  // For exact waits on the virtual clock while real input/output runs: ticks
  // frames that advance no time until condition() is true, nothing is posted
  // to the main loop and the thread pool has no work queued or running (or
  // realTimeCapSeconds of wall time have passed). Between frames it waits like
  // TickUntil. At least one frame runs. On a wall clock the frames take the
  // wall time since the last one, as always. Returns whether it settled.
  bool SettleUntil(const std::function<bool()>& condition, double realTimeCapSeconds);
  bool inFrame() const { return inFrame_; }

  // Asks the application to quit: at the end of the current frame (at once
  // outside a frame) every component gets OnApplicationQuit, then quitting()
  // is raised, then every object is destroyed. Later ticks do nothing.
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  bool hasQuit() const { return hasQuit_; }

  // ---- Time (values of the current frame)
  double time() const;  // scaled game time; the fixed time inside a fixed step
  double unscaledTime() const { return unscaledTime_; }
  double realtimeSinceStartup() const;  // wall clock, or the virtual clock's unscaled time
  double deltaTime() const;             // scaled; fixedDeltaTime inside a fixed step
  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(double seconds);
  double fixedTime() const { return fixedTime_; }
  std::int64_t frameCount() const { return frameCount_; }
  double timeScale() const { return timeScale_; }
  void SetTimeScale(double scale);  // >= 0, else std::invalid_argument
  bool virtualClock() const { return options_.virtualClock; }
  // The last frame's scaled game time, readable from any thread.
  static double GameTimeAnyThread();

  // ---- Application state and events
  // Every component that woke gets OnApplicationPause / OnApplicationFocus
  // (in order of addition), then the event is raised. Repeating the current
  // state does nothing.
  void SimulatePause(bool paused);
  void SimulateFocus(bool focused);
  bool isPaused() const { return paused_; }
  bool isFocused() const { return focused_; }
  Event<bool>& pauseChanged() { return pauseChanged_; }
  Event<bool>& focusChanged() { return focusChanged_; }
  Event<>& quitting() { return quitting_; }
  // Raised first thing in the destructor, while the engine is still whole:
  // services tied to one engine let go of it here.
  Event<>& disposing() { return disposing_; }
  // True from the start of the destructor: the objects destroyed then must
  // not hook services to this engine again.
  bool isDisposing() const { return isDisposing_; }

  // ---- Main-thread queue
  // Any thread: runs the action on the main thread at the next frame's drain
  // (tasks::MainLoop::Main().Post). Anything posted to the main loop wakes a
  // waiting TickUntil.
  static void Post(std::function<void()> action);

  // ---- Input (engine/input.h reads and drives it)
  detail::InputState& input() { return *input_; }

  // ---- Objects
  GameObject* CreateGameObject(std::string name);
  GameObject* Find(std::string_view name) const;
  // Root objects in order of creation (hidden and persistent ones included).
  std::vector<GameObject*> RootObjects() const;
  std::size_t objectCount() const { return objects_.size(); }
  // How many components have been added so far: a stamp for caches of
  // component look-ups (a cache made at the same count has seen them all).
  std::uint64_t componentsAdded() const { return nextComponentOrder_; }

  RoutineScheduler& routines() { return *routines_; }

  // The registry that names component types (options().typeRegistry or the program's).
  const di::TypeRegistry& types() const { return *types_; }
  // Object templates by asset path.
  TemplateLibrary& templates() { return templates_; }
  const TemplateLibrary& templates() const { return templates_; }

  // The scene's physics world (engine/physics.h is its public face); each
  // fixed step advances it after FixedUpdate while automatic stepping is on.
  detail::PhysicsWorld& physics() { return *physics_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class RoutineScheduler;
  friend void Destroy(Object*);
  friend void DestroyImmediate(Object*);
  friend void DontDestroyOnLoad(Object*);
  friend class detail::TreeBuilder;

  void AdvanceClock(double dt);
  // TickUntil's loop; `advance` false keeps the virtual clock where it is.
  bool TickWhileWaiting(const std::function<bool()>& done, double realTimeCapSeconds, bool advance,
                        bool tickFirst);
  void RunFrame();
  void RunFixedSteps();
  void FinishQuit();
  void RunHooks(LoadTiming timing);
  void RunFrameSteps(FrameStepPoint point);

  // Object bookkeeping (engine.cpp / game_object.cpp).
  GameObject* AdoptObject(std::unique_ptr<GameObject> object);
  void RegisterComponent(Component* component);
  void QueueStart(Component* component);
  void RequestDestroy(Object* object);
  void DestroyNow(Object* object);
  void DestroyGameObjectNow(GameObject* object);
  void DestroyComponentNow(Component* component, bool objectGoing);
  void ProcessDeferredDestroys();
  void DestroyAllObjects();
  void CompactComponents();
  void Broadcast(void (*call)(Component&, bool), bool value);

  EngineOptions options_;

  // Clock.
  double time_ = 0, unscaledTime_ = 0, deltaTime_ = 0, unscaledDeltaTime_ = 0;
  double fixedDeltaTime_ = 0.02, fixedTime_ = 0, timeScale_ = 1;
  double wallStart_ = 0, lastWallTick_ = 0;
  std::int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
  bool inFrame_ = false;

  // Load and scenes.
  std::map<LoadTiming, std::vector<std::function<void()>>> hooks_;
  std::vector<std::pair<std::string, std::function<void()>>> scenes_;
  std::string activeScene_;
  bool booted_ = false;

  // Application.
  bool paused_ = false, focused_ = true;
  bool quitRequested_ = false, hasQuit_ = false;
  Event<bool> pauseChanged_, focusChanged_;
  Event<> quitting_;
  Event<> disposing_;
  bool isDisposing_ = false;

  // Objects, in order of creation; components in order of addition (holes
  // left by destroyed ones are closed at the frame's end).
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::size_t componentHoles_ = 0;
  std::uint64_t nextComponentOrder_ = 0;
  std::vector<Handle<Component>> startQueue_;
  std::vector<Handle<Object>> destroyQueue_;
  // Destroyed objects kept until no callback can still be running on them.
  std::vector<std::unique_ptr<Object>> graveyard_;

  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<detail::InputState> input_;

  // Frame steps per point, in order of registration (removed ones are
  // cleared and dropped after their point's pass).
  struct FrameStep {
    FrameStepId id;
    std::shared_ptr<const std::function<void()>> step;  // shared: a running step may remove itself
  };
  std::map<FrameStepPoint, std::vector<FrameStep>> frameSteps_;
  FrameStepId nextFrameStep_ = 0;

  const di::TypeRegistry* types_ = nullptr;
  TemplateLibrary templates_;
  std::unique_ptr<detail::PhysicsWorld> physics_;
};

// Static view of the current engine's clock, for code that has no engine at
// hand. Without an engine the values are those of a clock that has not
// started: 0, except fixedDeltaTime (0.02, the default step) and timeScale (1).
struct Time {
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static double deltaTime();
  static double unscaledDeltaTime();
  static double fixedDeltaTime();
  static double fixedTime();
  static std::int64_t frameCount();
  static double timeScale();
};

}  // namespace engine
