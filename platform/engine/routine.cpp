#include "engine/routine.h"

#include <algorithm>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/routine_scheduler.h"

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-9;

Engine& EngineOf(detail::RoutineState* state) {
  if (state == nullptr || state->engine == nullptr)
    throw std::logic_error("a routine can only wait when started");
  return *state->engine;
}
}  // namespace

// ---- Routine

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (coroutine_) coroutine_.destroy();
    coroutine_ = std::exchange(other.coroutine_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (coroutine_) coroutine_.destroy();
}

bool Routine::WaitAwaiter::await_suspend(Coroutine self) {
  detail::RoutineState* state = self.promise().state;
  if (state == nullptr) return false;
  if (wait.kind == detail::WaitKind::Routine) {
    detail::RoutineState* awaited = wait.awaited.get();
    if (awaited == nullptr || awaited == state) return false;
    if (awaited->done) {
      if (!awaited->failed) return false;
      // The awaited routine failed: this one ends too, once it has suspended.
      state->failed = true;
      state->abortAfterStep = true;
      return true;
    }
  }
  state->wait = std::move(wait);
  state->engine->routines().Register(state->shared_from_this());
  return true;
}

using Promise = Routine::promise_type;
using Awaiter = Routine::WaitAwaiter;

Awaiter Promise::await_transform(NextFrame) {
  Engine& engine = EngineOf(state);
  detail::Wait wait;
  wait.kind = detail::WaitKind::NextFrame;
  // Between frames the coming frame is the next one.
  wait.frame = engine.inFrame() ? engine.frameCount() : engine.frameCount() - 1;
  return Awaiter{std::move(wait)};
}

Awaiter Promise::await_transform(WaitForEndOfFrame) {
  EngineOf(state);
  detail::Wait wait;
  wait.kind = detail::WaitKind::EndOfFrame;
  return Awaiter{std::move(wait)};
}

Awaiter Promise::await_transform(WaitForFixedUpdate) {
  EngineOf(state);
  detail::Wait wait;
  wait.kind = detail::WaitKind::FixedStep;
  return Awaiter{std::move(wait)};
}

Awaiter Promise::await_transform(WaitForSeconds seconds) {
  Engine& engine = EngineOf(state);
  detail::Wait wait;
  wait.kind = detail::WaitKind::GameTime;
  wait.until = engine.time() + seconds.seconds;
  return Awaiter{std::move(wait)};
}

Awaiter Promise::await_transform(WaitForSecondsRealtime seconds) {
  Engine& engine = EngineOf(state);
  detail::Wait wait;
  wait.kind = detail::WaitKind::RealTime;
  wait.until = engine.realtimeSinceStartup() + seconds.seconds;
  return Awaiter{std::move(wait)};
}

Awaiter Promise::await_transform(WaitUntil until) {
  EngineOf(state);
  if (!until.condition) throw std::invalid_argument("WaitUntil needs a condition");
  detail::Wait wait;
  wait.kind = detail::WaitKind::Condition;
  wait.condition = std::move(until.condition);
  return Awaiter{std::move(wait)};
}

Awaiter Promise::await_transform(WaitWhile whileTrue) {
  if (!whileTrue.condition) throw std::invalid_argument("WaitWhile needs a condition");
  return await_transform(WaitUntil{[c = std::move(whileTrue.condition)] { return !c(); }});
}

Awaiter Promise::await_transform(const RoutineHandle& routine) {
  EngineOf(state);
  detail::Wait wait;
  wait.kind = detail::WaitKind::Routine;
  wait.awaited = routine.state();
  return Awaiter{std::move(wait)};
}

Awaiter Promise::await_transform(Routine&& routine) {
  EngineOf(state);
  if (state->owner == nullptr) throw std::logic_error("a routine without a component cannot start another");
  RoutineHandle started = state->owner->StartRoutine(std::move(routine));
  return await_transform(started);
}

// ---- RoutineHandle

bool RoutineHandle::IsRunning() const {
  return state_ && !state_->done;
}
bool RoutineHandle::IsDone() const {
  return state_ && state_->done;
}
bool RoutineHandle::Failed() const {
  return state_ && state_->done && state_->failed;
}
bool RoutineHandle::Stopped() const {
  return state_ && state_->done && state_->stopped;
}

// ---- Scheduler

detail::RoutineState::~RoutineState() {
  if (coroutine) coroutine.destroy();
}

RoutineScheduler::~RoutineScheduler() {
  StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Coroutine coroutine = routine.Release();
  if (!coroutine) throw std::invalid_argument("StartRoutine: the routine was already started or moved");
  auto state = std::make_shared<detail::RoutineState>();
  state->coroutine = coroutine;
  state->engine = &engine_;
  state->owner = &owner;
  coroutine.promise().state = state.get();
  owner.routines_.push_back(state);
  ++active_;
  Resume(state);
  RunReady();
  return RoutineHandle(state);
}

void RoutineScheduler::Stop(const std::shared_ptr<detail::RoutineState>& state) {
  if (!state || state->done) return;
  state->stopped = true;
  if (state->running) {
    state->abortAfterStep = true;
    return;
  }
  Finish(state, false);
}

void RoutineScheduler::Register(const std::shared_ptr<detail::RoutineState>& state) {
  switch (state->wait.kind) {
    case detail::WaitKind::FixedStep:
      fixed_.push_back(state);
      break;
    case detail::WaitKind::EndOfFrame:
      endOfFrame_.push_back(state);
      break;
    case detail::WaitKind::Routine:
      state->wait.awaited->awaiters.push_back(state);
      break;
    default:
      polled_.push_back(state);
      break;
  }
}

void RoutineScheduler::Resume(const std::shared_ptr<detail::RoutineState>& state) {
  if (state->done || state->running) return;
  state->wait = {};
  state->running = true;
  state->coroutine.resume();
  state->running = false;
  if (state->coroutine.done()) {
    std::exception_ptr error = state->coroutine.promise().error;
    if (error) Console::Exception(error);
    Finish(state, error != nullptr);
    return;
  }
  if (state->abortAfterStep) Finish(state, state->failed);
}

void RoutineScheduler::Finish(const std::shared_ptr<detail::RoutineState>& state, bool failed) {
  if (state->done) return;
  state->done = true;
  state->failed = failed;
  --active_;
  if (state->owner != nullptr) {
    std::erase(state->owner->routines_, state);
    state->owner = nullptr;
  }
  state->wait = {};
  if (state->coroutine) {
    auto coroutine = std::exchange(state->coroutine, {});
    coroutine.destroy();
  }
  auto awaiters = std::move(state->awaiters);
  state->awaiters.clear();
  for (auto& awaiter : awaiters) {
    if (awaiter->done) continue;
    if (failed) {
      Finish(awaiter, true);
    } else {
      ready_.push_back(awaiter);
    }
  }
}

void RoutineScheduler::RunReady() {
  if (drainingReady_) return;
  drainingReady_ = true;
  while (!ready_.empty()) {
    auto state = ready_.front();
    ready_.erase(ready_.begin());
    Resume(state);
  }
  drainingReady_ = false;
}

bool RoutineScheduler::Ready(const detail::RoutineState& state) const {
  switch (state.wait.kind) {
    case detail::WaitKind::NextFrame:
      return engine_.frameCount() > state.wait.frame;
    case detail::WaitKind::GameTime:
      return engine_.time() >= state.wait.until - kTimeEpsilon;
    case detail::WaitKind::RealTime:
      return engine_.realtimeSinceStartup() >= state.wait.until - kTimeEpsilon;
    case detail::WaitKind::Condition:
      return state.wait.condition();
    default:
      return true;
  }
}

void RoutineScheduler::RunPolled() {
  RunReady();
  if (polled_.empty()) return;
  std::vector<std::shared_ptr<detail::RoutineState>> current;
  current.swap(polled_);
  std::vector<std::shared_ptr<detail::RoutineState>> keep;
  keep.reserve(current.size());
  for (auto& state : current) {
    if (state->done) continue;
    bool ready = false;
    try {
      ready = Ready(*state);
    } catch (...) {
      Console::Exception(std::current_exception());
      Finish(state, true);
      continue;
    }
    if (ready) {
      Resume(state);
      RunReady();
    } else {
      keep.push_back(state);
    }
  }
  keep.insert(keep.end(), polled_.begin(), polled_.end());
  polled_.swap(keep);
}

void RoutineScheduler::RunFixedStep() {
  if (fixed_.empty()) return;
  std::vector<std::shared_ptr<detail::RoutineState>> current;
  current.swap(fixed_);
  for (auto& state : current) {
    if (state->done) continue;
    Resume(state);
    RunReady();
  }
}

void RoutineScheduler::RunEndOfFrame() {
  if (endOfFrame_.empty()) return;
  std::vector<std::shared_ptr<detail::RoutineState>> current;
  current.swap(endOfFrame_);
  for (auto& state : current) {
    if (state->done) continue;
    Resume(state);
    RunReady();
  }
}

void RoutineScheduler::StopEverything() {
  std::vector<std::shared_ptr<detail::RoutineState>> all;
  for (auto* list : {&polled_, &fixed_, &endOfFrame_, &ready_}) {
    all.insert(all.end(), list->begin(), list->end());
    list->clear();
  }
  for (auto& state : all) {
    if (!state->done && !state->running) {
      state->stopped = true;
      Finish(state, false);
    }
  }
  ready_.clear();
}

}  // namespace engine
