/*
 * Runs the engine's life from construction to shutdown: boot, scene changes, the frame loop, timed
 * waits and object destruction. A tick works out its time step, publishes the clock to the task
 * library, then calls components, routines, tasks and frame steps in a fixed order, with user
 * callbacks wrapped in Guarded. Components are owned by their scene objects and also listed as raw
 * pointers in one flat array that the loops walk by index. Destruction therefore leaves null holes
 * there and parks the memory in a graveyard; holes are closed and memory freed at the frame's end.
 * Boot, scene loading and quitting go through the same destroy path.
 */
#include "engine/engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "di/type_registry.h"
#include "engine/guarded_call.h"
#include "engine/input_state.h"
#include "engine/local_work.h"
#include "engine/physics_world.h"
#include "engine/routine_scheduler.h"
#include "tasks/main_loop.h"
#include "tasks/main_thread_check.h"
#include "tasks/thread_pool.h"

namespace engine {

using detail::Guarded;

namespace {

// Claimed by compare-and-swap in the constructor and released at the very end of the destructor,
// so destroy callbacks can still find the engine through Current().
std::atomic<Engine*> g_current{nullptr};
// A copy of time_ that AdvanceClock refreshes each frame; being atomic, it lets worker threads
// read the game time without touching the engine's plain fields.
std::atomic<double> g_gameTime{0};

// Wakes a TickUntil waiting between frames when work is posted.
std::mutex g_wakeMutex;
std::condition_variable g_wakeCondition;
// A counter rather than a flag: a waiter compares it with the value it last saw, so a post that
// arrives between two waits is still noticed.
std::uint64_t g_posts = 0;               // guarded by g_wakeMutex
std::atomic<int> g_tickUntilWaiting{0};  // lets Post skip the lock when nobody waits

// Absorbs rounding in summed time steps. Without it a sum landing a hair below a multiple of the
// fixed step would push that step into the next frame.
constexpr double kTimeEpsilon = 1e-9;
// How long a frame waits for local reads of the frame before at most: far
// beyond any healthy disk, short of hanging on a dead one for good.
constexpr double kLocalWorkCapSeconds = 60;

// The main loop calls this after anything is posted to it, from any thread.
void WakeTickUntil() {
  if (g_tickUntilWaiting.load() == 0) return;
  {
    // Changing the counter under the lock keeps a waiter from testing it, finding no change, and
    // falling asleep just after the notification.
    std::lock_guard lock(g_wakeMutex);
    ++g_posts;
  }
  g_wakeCondition.notify_all();
}

// An empty path means "not set" and stays empty; when the working folder cannot be resolved the
// input comes back unchanged. Normalising is textual: with working folder /home, "a/../save"
// becomes "/home/save", and symbolic links are not followed.
std::filesystem::path AbsolutePath(const std::filesystem::path& path) {
  if (path.empty()) return path;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal();
}

// The steady clock never steps back, so differences of two readings are valid durations; a single
// reading has no calendar meaning.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  Engine* expected = nullptr;
  // The slot is taken before anything else is touched, so a second engine throws without
  // disturbing the main loop or clock of the first.
  if (!g_current.compare_exchange_strong(expected, this)) {
    throw std::logic_error("an engine already exists in this process");
  }
  // Written as a negation so that NaN is replaced as well as zero and negative rates; the run
  // helpers divide by this value.
  if (!(options_.fps > 0)) options_.fps = 60;
  if (options_.temporaryPath.empty()) {
    std::error_code ec;
    // With an error code this overload does not throw; if the system has no usable temporary
    // folder the path stays empty.
    options_.temporaryPath = std::filesystem::temp_directory_path(ec);
  }
  // Absolute once, here: paths and URLs made from them later must not
  // depend on the working folder (a relative path would read as a URL's host).
  for (std::filesystem::path* path :
       {&options_.persistentDataPath, &options_.contentPath, &options_.temporaryPath}) {
    *path = AbsolutePath(*path);
  }
  if (!options_.persistentDataPath.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.persistentDataPath, ec);
    if (ec) {
      // A constructor that throws never gets its destructor run, so the slot must be given back by
      // hand or no later engine could be created.
      g_current.store(nullptr);
      throw std::runtime_error("cannot create the persistent data folder " +
                               options_.persistentDataPath.string() + ": " + ec.message());
    }
  }
  routines_ = std::make_unique<RoutineScheduler>(*this);
  physics_ = std::make_unique<detail::PhysicsWorld>();
  input_ = std::make_unique<detail::InputState>();
  types_ = options_.typeRegistry != nullptr ? options_.typeRegistry : &di::TypeRegistry::Program();
  // Both marks start at the same instant, so the first wall-clock frame measures the time since
  // construction.
  wallStart_ = lastWallTick_ = WallSeconds();
  g_gameTime.store(0);
  // Work posted before the engine existed runs in its first frame; what an
  // earlier engine left behind was dropped by its destructor.
  auto& loop = tasks::MainLoop::Main();
  loop.BindToCurrentThread();
  loop.SetFrameTime(tasks::FrameTime{});
  loop.SetWakeFunction(&WakeTickUntil);
  // Unobserved task failures and exceptions escaping posted actions.
  tasks::SetUnobservedFailureHandler([](std::exception_ptr error) { Console::Exception(error); });
  // Opened only for the virtual clock, the one mode in which Tick waits for this work before a
  // frame.
  if (options_.virtualClock) detail::OpenLocalWorkQueue();
}

// The order matters: listeners of disposing_ run while everything still works, local work is
// closed off, then objects go with their callbacks, then routines. The containers and the main
// loop are emptied after that, and the engine stays current until the last line.
Engine::~Engine() {
  isDisposing_ = true;
  Guarded([&] { disposing_.Invoke(); });
  detail::CloseLocalWorkQueue();
  DestroyAllObjects();
  // After the objects, so that routines started by their destroy callbacks are stopped too.
  routines_->StopEverything();
  graveyard_.clear();
  objects_.clear();
  components_.clear();
  tasks::MainLoop::Main().Reset();
  g_gameTime.store(0);
  g_current.store(nullptr);
}

Engine* Engine::Current() {
  return g_current.load();
}

double Engine::GameTimeAnyThread() {
  return g_gameTime.load();
}

// ---- Load hooks and scenes

void Engine::AddLoadHook(LoadTiming timing, std::function<void()> hook) {
  // An empty function is refused here, at the caller's mistake, rather than failing later in the
  // middle of the boot.
  if (!hook) throw std::invalid_argument("AddLoadHook: no function");
  hooks_[timing].push_back(std::move(hook));
}

void Engine::RunHooks(LoadTiming timing) {
  // By index: a hook may add hooks of the same timing, which then run too.
  for (std::size_t i = 0; i < hooks_[timing].size(); ++i) {
    // Copied because a hook that adds another may make the vector reallocate, which would destroy
    // the function while it runs.
    auto hook = hooks_[timing][i];
    Guarded(hook);
  }
}

// Registering a known name replaces its builder in place, so names stay unique and the lookup in
// LoadScene has one answer.
void Engine::RegisterScene(std::string name, std::function<void()> builder) {
  if (!builder) throw std::invalid_argument("RegisterScene: no builder for \"" + name + "\"");
  for (auto& [known, fn] : scenes_) {
    if (known == name) {
      fn = std::move(builder);
      return;
    }
  }
  scenes_.emplace_back(std::move(name), std::move(builder));
}

bool Engine::HasScene(std::string_view name) const {
  return std::any_of(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
}

void Engine::Boot(std::string_view firstScene) {
  ZU_DCHECK_MAIN_THREAD();
  if (booted_) throw std::logic_error("Engine::Boot runs once");
  // Set before the hooks run, so a hook calling Boot gets the exception as well. It also stays set
  // when the first scene turns out to be unknown.
  booted_ = true;
  RunHooks(LoadTiming::Earliest);
  RunHooks(LoadTiming::AfterModulesLoaded);
  RunHooks(LoadTiming::BeforeFirstScene);
  LoadScene(firstScene);
  RunHooks(LoadTiming::AfterFirstScene);
}

void Engine::LoadScene(std::string_view name) {
  ZU_DCHECK_MAIN_THREAD();
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
  if (it == scenes_.end()) throw std::invalid_argument("no scene named \"" + std::string(name) + "\"");
  // A copy, since the builder may itself register scenes and so move or replace the stored entry
  // during the call.
  auto builder = it->second;
  // Handles rather than pointers: the destroy callbacks of one root may destroy another root that
  // is still on this list.
  std::vector<Handle<GameObject>> leaving;
  for (GameObject* root : RootObjects()) {
    if (!root->persistent()) leaving.emplace_back(root);
  }
  for (auto& root : leaving) {
    if (root) DestroyGameObjectNow(root.Get());
  }
  // Comes after the old objects are gone and before the builder adds new ones.
  physics_->StartScene();
  activeScene_ = std::string(name);
  Guarded(builder);
}

// ---- Frame steps

Engine::FrameStepId Engine::AddFrameStep(FrameStepPoint point, std::function<void()> step) {
  if (!step) throw std::invalid_argument("AddFrameStep: no function");
  // Ids start at 1 and are shared by all points, which is why RemoveFrameStep needs no point and 0
  // is never a valid id.
  FrameStepId id = ++nextFrameStep_;
  frameSteps_[point].push_back({id, std::make_shared<const std::function<void()>>(std::move(step))});
  return id;
}

// Clears the function but leaves the entry, because erasing would shift the indexes of a pass in
// progress. Removing the same step twice gives false the second time, even before the entry is
// dropped.
bool Engine::RemoveFrameStep(FrameStepId id) {
  for (auto& [point, steps] : frameSteps_) {
    for (auto& s : steps) {
      if (s.id == id && s.step) {
        s.step = nullptr;  // dropped after the running pass, if any
        return true;
      }
    }
  }
  return false;
}

void Engine::RunFrameSteps(FrameStepPoint point) {
  auto it = frameSteps_.find(point);
  if (it == frameSteps_.end()) return;
  // By index and up to the count at the start: steps added meanwhile wait
  // for the next frame; the vector may grow (and move) during a step.
  std::size_t count = it->second.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Read afresh on each turn, so a step removed by an earlier one in this pass comes back null
    // and is skipped.
    auto step = it->second[i].step;  // kept alive: the step may remove itself
    if (step) Guarded(*step);
  }
  std::erase_if(it->second, [](const FrameStep& s) { return !s.step; });
}

// ---- Frame loop

void Engine::Tick() {
  ZU_DCHECK_MAIN_THREAD();
  if (options_.virtualClock) {
    Tick(1.0 / options_.fps);
  } else {
    // The 0 is a placeholder; on a wall clock the overload below replaces it with the measured
    // time.
    Tick(0);
  }
}

void Engine::Tick(double dt) {
  ZU_DCHECK_MAIN_THREAD();
  // Ticking after a quit is silently ignored, while ticking from inside a frame is a programming
  // error and throws.
  if (hasQuit_) return;
  if (inFrame_) throw std::logic_error("Engine::Tick called from inside a frame");
  if (!options_.virtualClock) {
    double now = WallSeconds();
    dt = now - lastWallTick_;
    lastWallTick_ = now;
  }
  // Keeps game time from running backwards when a caller passes a negative step.
  if (dt < 0) dt = 0;
  // Local reads begun before this frame belong to the frames before it: they
  // are finished, and reported, before anything of this frame runs.
  if (options_.virtualClock) detail::WaitForLocalWork(kLocalWorkCapSeconds);
  AdvanceClock(dt);
  RunFrame();
}

// Scaled and unscaled time advance side by side. With dt 0.02 and timeScale_ 0.5, unscaledTime_
// grows by 0.02 and time_ by 0.01; with a scale of 0, time_ stands still while unscaledTime_ goes
// on.
void Engine::AdvanceClock(double dt) {
  unscaledDeltaTime_ = dt;
  deltaTime_ = dt * timeScale_;
  unscaledTime_ += dt;
  time_ += deltaTime_;
  g_gameTime.store(time_);
  // The task library counts frames by the number of the frame being run
  // (1 for the first), so it is published one ahead of frameCount().
  tasks::MainLoop::Main().SetFrameTime(tasks::FrameTime{time_, unscaledTime_, realtimeSinceStartup(),
                                                        deltaTime_, unscaledDeltaTime_, frameCount_ + 1});
}

void Engine::RunFrame() {
  inFrame_ = true;
  // Clears the flag even if an exception leaves the frame; otherwise each later Tick would throw
  // as a nested call.
  struct LeaveFrame {
    bool& inFrame;
    ~LeaveFrame() { inFrame = false; }
  } leaveFrame{inFrame_};
  auto& loop = tasks::MainLoop::Main();

  Guarded([&] { loop.DrainPosted(); });
  input_->BeginFrame();
  RunFrameSteps(FrameStepPoint::EarlyUpdate);

  // Start, in order of addition; components queued meanwhile start next frame.
  if (!startQueue_.empty()) {
    std::vector<Handle<Component>> queue;
    // Swapping leaves startQueue_ empty, so whatever a Start callback queues lands in the next
    // frame's list.
    queue.swap(startQueue_);
    // Components may be queued in another order than they were added, hence the sort. Dead handles
    // count as 0, below the first real order number 1, and are skipped in the loop.
    std::sort(queue.begin(), queue.end(), [](const Handle<Component>& a, const Handle<Component>& b) {
      return (a ? a->order_ : 0) < (b ? b->order_ : 0);
    });
    for (auto& handle : queue) {
      Component* c = handle.Get();
      if (c == nullptr) continue;
      // Cleared before the enabled check, so a component disabled before its Start can be queued
      // again later.
      c->startQueued_ = false;
      if (c->started_ || !c->enabledCalled_) continue;
      // Set before the call: Start is not repeated if it throws, and the component already takes
      // part in this frame's fixed steps and Update.
      c->started_ = true;
      Guarded([&] { c->Start(); });
    }
  }

  RunFixedSteps();

  // The count is taken once, so components added during the pass wait. Destroyed ones turn into
  // null slots and nothing is moved until CompactComponents, so the index stays valid while
  // callbacks create and destroy.
  for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    if (c != nullptr && c->started_ && c->enabledCalled_) Guarded([&] { c->Update(); });
  }
  routines_->RunPolled();
  Guarded([&] { loop.RunPoint(tasks::FramePoint::Update); });
  RunFrameSteps(FrameStepPoint::BeforeLateUpdate);

  for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    if (c != nullptr && c->started_ && c->enabledCalled_) Guarded([&] { c->LateUpdate(); });
  }
  Guarded([&] { loop.RunPoint(tasks::FramePoint::LateUpdate); });
  RunFrameSteps(FrameStepPoint::AfterLateUpdate);

  routines_->RunEndOfFrame();
  Guarded([&] { loop.RunPoint(tasks::FramePoint::EndOfFrame); });
  RunFrameSteps(FrameStepPoint::EndOfFrame);

  // Before the frame count goes up, so destroy callbacks still see the number of the frame that
  // asked for them.
  ProcessDeferredDestroys();
  ++frameCount_;
  // Done here because no loop over components_ is running; moving entries earlier would make such
  // a loop skip some.
  CompactComponents();
  // Cleared ahead of the guard above, so that object destructors and FinishQuit run as outside a
  // frame.
  inFrame_ = false;
  graveyard_.clear();  // no callback of this frame is running any more
  // Objects destroyed by this call stay in graveyard_ until the engine's destructor, since later
  // ticks return early.
  if (quitRequested_ && !hasQuit_) FinishQuit();
}

// Runs each fixed step that game time has reached. With steps of 0.02 and frames of 1/60, frame 1
// (0.0167) runs none and frames 2 to 6 one each, the last at 0.1. A single frame of 0.1 runs all
// five, and a time scale of 0 runs none.
void Engine::RunFixedSteps() {
  auto& loop = tasks::MainLoop::Main();
  while (fixedTime_ + fixedDeltaTime_ <= time_ + kTimeEpsilon) {
    fixedTime_ += fixedDeltaTime_;
    // While this is set, time() and deltaTime() report the fixed clock, so the same code gives
    // step-sized values in FixedUpdate.
    inFixedStep_ = true;
    for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
      Component* c = components_[i];
      if (c != nullptr && c->started_ && c->enabledCalled_) Guarded([&] { c->FixedUpdate(); });
    }
    // After the FixedUpdate calls, so what they change is in place when physics advances.
    Guarded([&] { physics_->AutomaticStep(static_cast<float>(fixedDeltaTime_)); });
    routines_->RunFixedStep();
    Guarded([&] { loop.RunPoint(tasks::FramePoint::FixedUpdate); });
    inFixedStep_ = false;
    if (hasQuit_) break;
  }
}

void Engine::RunFrames(std::int64_t n, double dt) {
  ZU_DCHECK_MAIN_THREAD();
  double step = dt > 0 ? dt : 1.0 / options_.fps;
  for (std::int64_t i = 0; i < n && !hasQuit_; ++i) {
    if (!options_.virtualClock) {
      // Sleeps until a point measured from the last frame's start, not for a whole step: with a
      // step of 16.7 ms and a frame that took 10 ms, the sleep is about 6.7 ms.
      std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(lastWallTick_ + step))));
    }
    Tick(step);
  }
}

void Engine::RunFor(double seconds) {
  ZU_DCHECK_MAIN_THREAD();
  double step = 1.0 / options_.fps;
  double target = unscaledTime_ + seconds;
  // The tolerance avoids an extra, almost empty frame when the summed steps fall just short of the
  // target.
  while (!hasQuit_ && unscaledTime_ < target - kTimeEpsilon) {
    if (options_.virtualClock) {
      // The last frame is shortened to land on the target: 0.04 s at 60 fps gives two frames of
      // 0.0167 and one of 0.0067.
      Tick(std::min(step, target - unscaledTime_));
    } else {
      std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(lastWallTick_ + step))));
      Tick();
    }
  }
}

// Tests the condition before the first frame, so it can return true without ticking at all.
bool Engine::TickUntil(const std::function<bool()>& condition, double realTimeCapSeconds) {
  return TickWhileWaiting(condition, realTimeCapSeconds, true, false);
}

bool Engine::SettleUntil(const std::function<bool()>& condition, double realTimeCapSeconds) {
  // Capturing by reference is fine here because the lambda is used only during this call.
  auto settled = [&condition] {
    // The pool first: what its finished items posted is in the queue by then.
    return tasks::ThreadPool::Instance().PendingWork() == 0 && tasks::MainLoop::Main().PostedCount() == 0 &&
           condition();
  };
  return TickWhileWaiting(settled, realTimeCapSeconds, false, true);
}

// Shared loop of TickUntil and SettleUntil: wait for a post or a timeout, tick, test. On a wall
// clock, Tick ignores the step passed in and measures its own.
bool Engine::TickWhileWaiting(const std::function<bool()>& done, double realTimeCapSeconds, bool advance,
                              bool tickFirst) {
  ZU_DCHECK_MAIN_THREAD();
  const double step = 1.0 / options_.fps;
  const double start = WallSeconds();
  double last = start;
  if (!tickFirst && done()) return true;
  // Registered before the counter is read, so WakeTickUntil counts the posts that come after that
  // reading.
  g_tickUntilWaiting.fetch_add(1);
  struct Leave {
    ~Leave() { g_tickUntilWaiting.fetch_sub(1); }
  } leave;
  // Posts counted since the last wait ended: one that came while a frame ran
  // is pending work too, so the next wait ends at once.
  std::uint64_t seen = 0;
  {
    std::lock_guard lock(g_wakeMutex);
    seen = g_posts;
  }
  if (tickFirst) {
    Tick(advance ? step : 0.0);
    if (done()) return true;
  }
  while (!hasQuit_) {
    double now = WallSeconds();
    // Checked before waiting, so a cap of 0 runs no frame in this loop; the condition still gets
    // its final test at the end.
    if (now - start >= realTimeCapSeconds) break;
    {
      std::unique_lock lock(g_wakeMutex);
      // Never sleeps past the cap: with a cap of 0.5 s and 0.495 s gone, the wait is at most 5 ms.
      double wait = std::min(step, realTimeCapSeconds - (now - start));
      // The predicate sends spurious wake-ups back to sleep and returns at once if a post came in
      // during the last frame.
      g_wakeCondition.wait_for(lock, std::chrono::duration<double>(std::max(0.0, wait)),
                               [&] { return g_posts != seen; });
      seen = g_posts;
    }
    now = WallSeconds();
    // At 60 fps, waking after 4 ms advances the game by 4 ms, while a stall of 30 ms advances it
    // by just 16.7 ms.
    double dt = advance ? std::min(now - last, step) : 0.0;
    last = now;
    Tick(dt);
    if (done()) return true;
  }
  return done();
}

void Engine::Quit() {
  quitRequested_ = true;
  // Inside a frame only the request is noted, and RunFrame finishes the quit once its callbacks
  // are done.
  if (!inFrame_ && !hasQuit_) FinishQuit();
}

void Engine::FinishQuit() {
  if (hasQuit_) return;
  // Set first, so that Quit or Tick called from the callbacks below does nothing.
  hasQuit_ = true;
  for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    // Needs only that the component woke, so disabled components are told as well, unlike in the
    // Update passes.
    if (c != nullptr && c->awoken_ && !c->IsDestroyed()) Guarded([&] { c->OnApplicationQuit(); });
  }
  Guarded([&] { quitting_.Invoke(); });
  DestroyAllObjects();
  routines_->StopEverything();
}

// ---- Time

double Engine::time() const {
  return inFixedStep_ ? fixedTime_ : time_;
}

double Engine::deltaTime() const {
  return inFixedStep_ ? fixedDeltaTime_ : deltaTime_;
}

double Engine::realtimeSinceStartup() const {
  return options_.virtualClock ? unscaledTime_ : WallSeconds() - wallStart_;
}

void Engine::SetFixedDeltaTime(double seconds) {
  // The negated test also rejects NaN. A step of 0 would never move fixedTime_ forward, and
  // RunFixedSteps would not end.
  if (!(seconds > 0)) throw std::invalid_argument("fixedDeltaTime must be positive");
  fixedDeltaTime_ = seconds;
}

void Engine::SetTimeScale(double scale) {
  if (!(scale >= 0)) throw std::invalid_argument("timeScale must be 0 or more");
  // Takes effect at the next AdvanceClock; the deltaTime_ of the current frame is already worked
  // out.
  timeScale_ = scale;
}

// ---- Application

void Engine::Broadcast(void (*call)(Component&, bool), bool value) {
  for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
    Component* c = components_[i];
    if (c != nullptr && c->awoken_ && !c->IsDestroyed()) Guarded([&] { call(*c, value); });
  }
}

void Engine::SimulatePause(bool paused) {
  if (paused_ == paused) return;
  // Stored before the callbacks, so they read the new state, and a repeated call from one of them
  // returns at once.
  paused_ = paused;
  Broadcast([](Component& c, bool v) { c.OnApplicationPause(v); }, paused);
  Guarded([&] { pauseChanged_.Invoke(paused); });
}

void Engine::SimulateFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  Broadcast([](Component& c, bool v) { c.OnApplicationFocus(v); }, focused);
  Guarded([&] { focusChanged_.Invoke(focused); });
}

void Engine::Post(std::function<void()> action) {
  tasks::MainLoop::Main().Post(std::move(action));
}

// ---- Objects

GameObject* Engine::CreateGameObject(std::string name) {
  ZU_DCHECK_MAIN_THREAD();
  return AdoptObject(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
}

GameObject* Engine::AdoptObject(std::unique_ptr<GameObject> object) {
  GameObject* go = object.get();
  auto transform = std::make_unique<Transform>();
  transform->gameObject_ = go;
  // A transform gets no Start call: QueueStart passes over components marked as started.
  transform->started_ = true;
  go->transform_ = transform.get();
  RegisterComponent(transform.get());
  go->components_.push_back(std::move(transform));
  objects_.push_back(std::move(object));
  return go;
}

// With duplicate names the object created first wins. Inactive objects and those being destroyed
// are not found.
GameObject* Engine::Find(std::string_view name) const {
  for (const auto& object : objects_) {
    if (!object->IsDestroyed() && !object->dying_ && object->activeInHierarchy() && object->name() == name) {
      return object.get();
    }
  }
  return nullptr;
}

std::vector<GameObject*> Engine::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& object : objects_) {
    if (!object->IsDestroyed() && !object->dying_ && object->transform()->parent() == nullptr) {
      out.push_back(object.get());
    }
  }
  return out;
}

// order_ is permanent and gives the order of addition, while slot_ is the current index in
// components_ and changes when holes are closed.
void Engine::RegisterComponent(Component* component) {
  component->order_ = ++nextComponentOrder_;
  component->slot_ = components_.size();
  components_.push_back(component);
}

void Engine::QueueStart(Component* component) {
  if (component->startQueued_ || component->started_) return;
  component->startQueued_ = true;
  startQueue_.emplace_back(component);
}

void Engine::RequestDestroy(Object* object) {
  ZU_DCHECK_MAIN_THREAD();
  // Repeated requests collapse into one queue entry, and an object already being destroyed is left
  // alone.
  if (object->destroyPending_ || object->dying_) return;
  object->destroyPending_ = true;
  destroyQueue_.emplace_back(object);
}

void Engine::ProcessDeferredDestroys() {
  // Loops until the queue stays empty, because destroy callbacks may request more. Handles skip
  // objects that already went, for instance a child destroyed along with its parent.
  while (!destroyQueue_.empty()) {
    std::vector<Handle<Object>> queue;
    queue.swap(destroyQueue_);
    for (auto& handle : queue) {
      if (handle) DestroyNow(handle.Get());
    }
  }
}

void Engine::DestroyNow(Object* object) {
  ZU_DCHECK_MAIN_THREAD();
  if (object == nullptr || object->IsDestroyed() || object->dying_) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyGameObjectNow(go);
    return;
  }
  if (auto* component = dynamic_cast<Component*>(object)) {
    if (component->gameObject_ != nullptr && component == component->gameObject_->transform_) {
      // The refused transform must not stay marked as pending, or a later RequestDestroy for it
      // would be dropped without this message.
      object->destroyPending_ = false;
      Console::Error("a transform cannot be destroyed on its own; destroy its scene object");
      return;
    }
    DestroyComponentNow(component, false);
  }
}

// With objectGoing true, DestroyGameObjectNow has already disabled the component and called
// OnDestroy, so what remains is freeing the slot and marking it destroyed. With false, the whole
// sequence runs here.
void Engine::DestroyComponentNow(Component* c, bool objectGoing) {
  if (c->IsDestroyed() || (c->dying_ && !objectGoing)) return;
  c->dying_ = true;
  if (!objectGoing) {
    GameObject::Disable(c);
    Handle<Component> alive(c);
    c->StopAllRoutines();
    if (c->awoken_) Guarded([&] { c->OnDestroy(); });
    // OnDestroy may have destroyed the owning scene object, which finishes this component too;
    // going on would repeat that work.
    if (!alive) return;
    c->StopAllRoutines();  // any started by OnDestroy
  }
  if (c->slot_ < components_.size() && components_[c->slot_] == c) {
    // Nulled, not erased, since a frame loop may be walking this array by index right now.
    components_[c->slot_] = nullptr;
    ++componentHoles_;
  }
  MarkDestroyed(*c);
  if (!objectGoing && c->gameObject_ != nullptr) {
    auto& list = c->gameObject_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == c) {
        // Ownership moves to the graveyard because a method of this component may still be on the
        // call stack. When the whole object goes, its components stay in its list and are parked
        // with it.
        graveyard_.push_back(std::move(*it));
        list.erase(it);
        break;
      }
    }
  }
}

void Engine::DestroyGameObjectNow(GameObject* root) {
  if (root->IsDestroyed() || root->dying_) return;
  std::vector<Transform*> tree;
  root->transform()->CollectSubtree(tree);
  std::vector<Handle<GameObject>> objects;
  for (Transform* t : tree) {
    if (t->gameObject()->dying_) continue;
    // Marked before any callback runs, so a destroy request from inside the tree returns at once
    // instead of starting over.
    t->gameObject()->dying_ = true;
    objects.emplace_back(t->gameObject());
  }
  // Disable everything first, then destroy: no destroy callback sees a
  // still-enabled part of the tree.
  for (auto& go : objects) {
    if (!go) continue;
    // A snapshot of handles, as callbacks may add or remove components while the loop runs.
    std::vector<Handle<Component>> comps(go->components_.size());
    for (std::size_t i = 0; i < go->components_.size(); ++i) comps[i] = go->components_[i].get();
    for (auto& c : comps) {
      if (c) GameObject::Disable(c.Get());
    }
  }
  for (auto& go : objects) {
    if (!go) continue;
    std::vector<Handle<Component>> comps(go->components_.size());
    for (std::size_t i = 0; i < go->components_.size(); ++i) comps[i] = go->components_[i].get();
    for (auto& c : comps) {
      if (!c) continue;
      c->dying_ = true;
      c->StopAllRoutines();
      if (c->awoken_) Guarded([&] { c->OnDestroy(); });
      if (c) c->StopAllRoutines();  // any started by OnDestroy
    }
  }
  // Unhook the tree from its parent and release every object of it.
  if (Transform* parent = root->transform()->parent_) {
    // Left until after the callbacks, so OnDestroy can still reach the parent.
    std::erase(parent->children_, root->transform());
    root->transform()->parent_ = nullptr;
  }
  for (auto& handle : objects) {
    GameObject* go = handle.Get();
    if (go == nullptr) continue;
    for (auto& c : go->components_) {
      if (!c->IsDestroyed()) DestroyComponentNow(c.get(), true);
    }
    MarkDestroyed(*go);
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
      if (it->get() == go) {
        graveyard_.push_back(std::move(*it));
        // Erasing keeps the rest in order of creation, on which Find and RootObjects rely.
        objects_.erase(it);
        break;
      }
    }
  }
}

void Engine::DestroyAllObjects() {
  // Destroy callbacks may create objects; a few passes catch those.
  for (int pass = 0; pass < 8 && !objects_.empty(); ++pass) {
    std::vector<Handle<GameObject>> roots;
    for (GameObject* root : RootObjects()) roots.emplace_back(root);
    for (auto& root : roots) {
      if (root) DestroyGameObjectNow(root.Get());
    }
  }
  // What is left after eight passes is marked destroyed without disable or destroy callbacks, so
  // callbacks that keep creating objects cannot hold up shutdown for ever.
  for (auto& object : objects_) {
    for (auto& c : object->components_) MarkDestroyed(*c);
    MarkDestroyed(*object);
    graveyard_.push_back(std::move(object));
  }
  objects_.clear();
  startQueue_.clear();
  destroyQueue_.clear();
}

// Slides the live entries down and keeps their order: [A, null, C] becomes [A, C] and C's slot_
// goes from 2 to 1. Each slot_ must match its index, or DestroyComponentNow would not find the
// entry to clear.
void Engine::CompactComponents() {
  if (componentHoles_ == 0) return;
  std::size_t out = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c == nullptr) continue;
    c->slot_ = out;
    components_[out++] = c;
  }
  components_.resize(out);
  componentHoles_ = 0;
}

// ---- Time facade

namespace {

// The current engine's clock value, or `none` without an engine.
template <class R>
R ReadClock(R (Engine::*read)() const, R none) {
  // Reads the current engine once, so the null test and the call use the same pointer.
  const Engine* engine = Engine::Current();
  return engine != nullptr ? (engine->*read)() : none;
}

}  // namespace

double Time::time() {
  return ReadClock(&Engine::time, 0.0);
}
double Time::unscaledTime() {
  return ReadClock(&Engine::unscaledTime, 0.0);
}
double Time::realtimeSinceStartup() {
  return ReadClock(&Engine::realtimeSinceStartup, 0.0);
}
double Time::deltaTime() {
  return ReadClock(&Engine::deltaTime, 0.0);
}
double Time::unscaledDeltaTime() {
  return ReadClock(&Engine::unscaledDeltaTime, 0.0);
}
double Time::fixedDeltaTime() {
  return ReadClock(&Engine::fixedDeltaTime, 0.02);
}
double Time::fixedTime() {
  return ReadClock(&Engine::fixedTime, 0.0);
}
std::int64_t Time::frameCount() {
  // The fallback is spelled as a 64-bit value because both arguments must give the template the
  // same type; a plain 0 would not compile.
  return ReadClock(&Engine::frameCount, std::int64_t{0});
}
double Time::timeScale() {
  return ReadClock(&Engine::timeScale, 1.0);
}

}  // namespace engine
