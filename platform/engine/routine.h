// Per-frame routines: C++20 coroutines started on a component and resumed by
// the engine's frame loop after the wait each step asks for.
//
//   engine::Routine Blink(Lamp* lamp) {
//     for (;;) {
//       lamp->Toggle();
//       co_await engine::WaitForSeconds(0.5);   // game time
//     }
//   }
//   engine::RoutineHandle h = lamp->StartRoutine(Blink(lamp));   // first step runs here
//   lamp->StopRoutine(h);
//
// Waits: NextFrame, WaitForSeconds (scaled game time), WaitForSecondsRealtime,
// WaitForEndOfFrame, WaitForFixedUpdate, WaitUntil / WaitWhile (a condition
// checked once a frame), another routine (a RoutineHandle, or a Routine
// value, which is started on the same component and awaited), and any
// asynchronous operation with an IsDone(), isDone() or IsCompleted() test,
// such as a tasks::Task (polled once a frame; an lvalue is referenced and must
// outlive the wait, a temporary is kept by the routine; the routine goes on
// when it is done and reads the outcome itself).
//
// An exception escaping a step ends that routine, is written to the console,
// and ends every routine awaiting it (they are not logged again). A stopped
// routine counts as ended for routines awaiting it: they go on. Main thread only.
//
// Give a routine what it needs as parameters (they live in the coroutine
// frame); the captures of a lambda coroutine die with the lambda object,
// before the later steps run.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class Engine;

namespace detail {

enum class WaitKind { None, NextFrame, GameTime, RealTime, EndOfFrame, FixedStep, Condition, Routine };

struct RoutineState;

struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0;                       // GameTime, RealTime
  std::int64_t frame = 0;                 // NextFrame: resume once frameCount exceeds it
  std::function<bool()> condition;        // Condition: resume when true
  std::shared_ptr<RoutineState> awaited;  // Routine
};

template <class T>
concept HasIsDoneUpper = requires(T& t) {
  { t.IsDone() } -> std::convertible_to<bool>;
};
template <class T>
concept HasIsDoneLower = requires(T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
};
template <class T>
concept HasIsCompleted = requires(T& t) {
  { t.IsCompleted() } -> std::convertible_to<bool>;
};
}  // namespace detail
class RoutineHandle;
namespace detail {
template <class T>
concept AsyncOperation = (HasIsDoneUpper<T> || HasIsDoneLower<T> ||
                          HasIsCompleted<T>)&&!std::same_as<std::remove_cvref_t<T>, RoutineHandle>;

template <class T>
bool IsDoneOf(T& op) {
  if constexpr (HasIsDoneUpper<T>) {
    return static_cast<bool>(op.IsDone());
  } else if constexpr (HasIsDoneLower<T>) {
    return static_cast<bool>(op.isDone());
  } else {
    return static_cast<bool>(op.IsCompleted());
  }
}

}  // namespace detail

// Wait objects. Each is awaited inside a Routine with co_await.
struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitForSeconds {
  double seconds;
};
struct WaitForSecondsRealtime {
  double seconds;
};
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

class RoutineHandle;

// The coroutine type of a routine. Made by calling a coroutine function; does
// nothing until started with Component::StartRoutine.
class Routine {
 public:
  struct promise_type;
  using Coroutine = std::coroutine_handle<promise_type>;

  // Suspends the routine until the wait is over; registered with the engine.
  struct WaitAwaiter {
    detail::Wait wait;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Coroutine self);
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineState* state = nullptr;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Coroutine::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(WaitForEndOfFrame);
    WaitAwaiter await_transform(WaitForFixedUpdate);
    WaitAwaiter await_transform(WaitForSeconds wait);
    WaitAwaiter await_transform(WaitForSecondsRealtime wait);
    WaitAwaiter await_transform(WaitUntil wait);
    WaitAwaiter await_transform(WaitWhile wait);
    WaitAwaiter await_transform(const RoutineHandle& routine);
    // Starts the routine on the same component and waits for it.
    WaitAwaiter await_transform(Routine&& routine);

    template <detail::AsyncOperation T>
    WaitAwaiter await_transform(T& op) {
      return await_transform(WaitUntil{[&op] { return detail::IsDoneOf(op); }});
    }
    template <detail::AsyncOperation T>
    requires(!std::is_reference_v<T>) WaitAwaiter await_transform(T&& op) {
      auto kept = std::make_shared<std::decay_t<T>>(std::move(op));
      return await_transform(WaitUntil{[kept] { return detail::IsDoneOf(*kept); }});
    }
  };

  Routine(Routine&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Gives up the coroutine; the caller owns it from then on.
  Coroutine Release() { return std::exchange(coroutine_, {}); }

 private:
  explicit Routine(Coroutine coroutine) : coroutine_(coroutine) {}
  Coroutine coroutine_;
};

// What StartRoutine returns: a weak view on a running or ended routine, and
// something another routine can co_await. An empty handle is "no routine".
class RoutineHandle {
 public:
  RoutineHandle() = default;

  bool IsRunning() const;
  bool IsDone() const;  // ended in any way (finished, failed, stopped)
  bool Failed() const;  // ended by an exception (its own or an awaited routine's)
  bool Stopped() const;
  explicit operator bool() const { return static_cast<bool>(state_); }
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.state_ == b.state_; }

  const std::shared_ptr<detail::RoutineState>& state() const { return state_; }

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::RoutineState> state_;
};

}  // namespace engine
