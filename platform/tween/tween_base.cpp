#include "tween/tween_base.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/animation_curve.h"
#include "engine/console.h"
#include "tween/registry.h"
#include "tween/tween_sequence.h"

namespace tween {

namespace {
// Positions this close to a loop boundary or the end count as there: frame
// times such as 1/60 do not add up to whole seconds exactly.
constexpr double kEps = 1e-9;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}  // namespace

void ThrowNoTween(const char* operation) {
  throw std::invalid_argument(std::string(operation) + ": no tween");
}

TweenBase::TweenBase(float duration, Ease defaultEase)
    : duration_(duration > 0 ? duration : 0), ease_(Ease::Unset), defaultEase_(defaultEase) {}

TweenBase::~TweenBase() = default;

// ---- Settings

TweenBase& TweenBase::SetDelay(float seconds) {
  if (!killed_) delay_ = seconds > 0 ? seconds : 0;
  return *this;
}

TweenBase& TweenBase::SetEase(Ease ease) {
  if (!killed_) ease_ = ease;
  return *this;
}

TweenBase& TweenBase::SetCurve(const engine::AnimationCurve& curve) {
  if (killed_) return *this;
  curve_ = std::make_shared<const engine::AnimationCurve>(curve);
  ease_ = Ease::INTERNAL_Custom;
  return *this;
}

TweenBase& TweenBase::SetLoops(int loops, LoopType type) {
  if (killed_) return *this;
  loops_ = loops < 0 ? -1 : std::max(loops, 1);
  loopType_ = type;
  return *this;
}

TweenBase& TweenBase::SetAutoKill(bool autoKillOnCompletion) {
  if (!killed_) autoKill_ = autoKillOnCompletion;
  return *this;
}

TweenBase& TweenBase::SetTimeScale(float scale) {
  if (!killed_) timeScale_ = scale;
  return *this;
}

// ---- Callbacks

void TweenBase::SetSlot(std::unique_ptr<Callback>& slot, Callback fn) {
  if (killed_) return;
  auto fresh = fn ? std::make_unique<Callback>(std::move(fn)) : nullptr;
  // The old function may be the one running now: it goes once no callback runs.
  detail::Registry::Get().Bury(std::move(slot));
  slot = std::move(fresh);
}

TweenBase& TweenBase::OnStart(Callback fn) {
  return SetSlot(onStart_, std::move(fn)), *this;
}
TweenBase& TweenBase::OnPlay(Callback fn) {
  return SetSlot(onPlay_, std::move(fn)), *this;
}
TweenBase& TweenBase::OnUpdate(Callback fn) {
  return SetSlot(onUpdate_, std::move(fn)), *this;
}
TweenBase& TweenBase::OnStepComplete(Callback fn) {
  return SetSlot(onStepComplete_, std::move(fn)), *this;
}
TweenBase& TweenBase::OnComplete(Callback fn) {
  return SetSlot(onComplete_, std::move(fn)), *this;
}
TweenBase& TweenBase::OnPause(Callback fn) {
  return SetSlot(onPause_, std::move(fn)), *this;
}
TweenBase& TweenBase::OnRewind(Callback fn) {
  return SetSlot(onRewind_, std::move(fn)), *this;
}
TweenBase& TweenBase::OnKill(Callback fn) {
  return SetSlot(onKill_, std::move(fn)), *this;
}

const Callback& TweenBase::onComplete() const {
  static const Callback none;
  return onComplete_ ? *onComplete_ : none;
}

void TweenBase::Fire(const std::unique_ptr<Callback>& slot) {
  if (!slot) return;
  Callback* fn = slot.get();  // stays alive if the slot is replaced meanwhile
  detail::Registry::Dispatch dispatch;
  try {
    (*fn)();
  } catch (...) {
    engine::Console::Exception(std::current_exception());
  }
}

// ---- Controls

void TweenBase::Play() {
  detail::Registry::Dispatch dispatch;  // what the callbacks kill is dropped on return
  if (!Controllable() || playing_ || complete_) return;
  playing_ = true;
  if (begun_) Fire(onPlay_);
}

void TweenBase::Pause() {
  detail::Registry::Dispatch dispatch;  // what the callbacks kill is dropped on return
  if (!Controllable() || !playing_) return;
  playing_ = false;
  Fire(onPause_);
}

void TweenBase::Restart() {
  detail::Registry::Dispatch dispatch;  // what the callbacks kill is dropped on return
  if (!Controllable()) return;
  SeekStart();
  if (killed_) return;
  const bool resumed = !playing_;
  playing_ = true;
  if (resumed && begun_) Fire(onPlay_);
}

void TweenBase::Rewind() {
  detail::Registry::Dispatch dispatch;  // what the callbacks kill is dropped on return
  if (!Controllable()) return;
  SeekStart();
  if (killed_) return;
  playing_ = false;
  Fire(onRewind_);
}

void TweenBase::Complete(bool withCallbacks) {
  detail::Registry::Dispatch dispatch;  // what the callbacks kill is dropped on return
  if (!Controllable() || complete_) return;
  begun_ = true;
  delayElapsed_ = delay_;
  if (!started_) {
    started_ = true;
    Begin();
    if (killed_) return;
    if (withCallbacks) Fire(onStart_);
    if (killed_) return;
  }
  if (EffectiveLoops() < 0) {
    forcedEnd_ = duration_ > 0 ? (std::floor(position_ / duration_ + kEps) + 1) * duration_ : 0;
  }
  GotoPosition(kInfinity, withCallbacks ? kAll : kCompleteOnly);
}

void TweenBase::Kill(bool complete) {
  detail::Registry::Dispatch dispatch;  // what the callbacks kill is dropped on return
  if (!Controllable()) return;
  if (complete) Complete(false);
  KillNow();
}

void TweenBase::KillNow() {
  if (killed_) return;
  killed_ = true;
  playing_ = false;
  KillChildren();
  Fire(onKill_);
  detail::Registry::Get().Retire(*this);
}

void TweenBase::Drop() {
  onStart_.reset();
  onPlay_.reset();
  onUpdate_.reset();
  onStepComplete_.reset();
  onComplete_.reset();
  onPause_.reset();
  onRewind_.reset();
  onKill_.reset();
  present_ = nullptr;
  curve_.reset();
}

void TweenBase::FailAndKill() {
  engine::Console::Exception(std::current_exception());
  KillNow();
}

// ---- Queries

bool TweenBase::IsComplete() const {
  return !killed_ && complete_;
}

bool TweenBase::IsPlaying() const {
  const TweenBase* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return !killed_ && !root->killed_ && root->playing_;
}

float TweenBase::Duration(bool includeLoops) const {
  if (killed_) return 0;
  if (!includeLoops) return static_cast<float>(duration_);
  if (loops_ < 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(duration_ * loops_);
}

int TweenBase::CompletedLoops() const {
  return killed_ ? 0 : completedLoops_;
}

// ---- Motion

double TweenBase::Eased(double fraction) const {
  const auto id = static_cast<std::uint32_t>(ease_);
  Ease ease = ease_;
  if (id == 0 || id >= kEaseCount || (ease == Ease::INTERNAL_Custom && !curve_)) ease = defaultEase_;
  return EaseValue(ease, fraction, curve_.get());
}

int TweenBase::EffectiveLoops() const {
  return loops_ < 0 && parent_ != nullptr ? 1 : loops_;
}

double TweenBase::SlotLength() const {
  const int loops = EffectiveLoops();
  return delay_ + duration_ * (loops < 0 ? 1 : loops);
}

TweenBase& TweenBase::SetTargetCheck(std::function<bool()> present) {
  if (IsActive()) present_ = std::move(present);
  return *this;
}

void TweenBase::Step(double deltaTime) {
  if (killed_ || parent_ != nullptr) return;
  if (present_ && !present_()) {
    KillNow();  // its object is gone: nothing more to write
    return;
  }
  if (!begun_) {
    // The first update starts the tween without advancing it, so that the
    // time before it was made does not count.
    begun_ = true;
    if (!playing_) return;
    Fire(onPlay_);
    if (!killed_) Advance(0);
    return;
  }
  if (!playing_) return;
  Advance(deltaTime * (timeScale_ > 0 ? timeScale_ : 0));
}

void TweenBase::Advance(double deltaTime) {
  if (delayElapsed_ < delay_) {
    delayElapsed_ += deltaTime;
    if (delayElapsed_ < delay_ - kEps) return;
    deltaTime = std::max(0.0, delayElapsed_ - delay_);
    delayElapsed_ = delay_;
  }
  if (!started_) {
    started_ = true;
    Begin();
    if (killed_) return;
    Fire(onStart_);
    if (killed_) return;
  }
  GotoPosition(position_ + deltaTime, kAll);
}

void TweenBase::SeekStart() {
  delayElapsed_ = 0;
  forcedEnd_ = -1;
  if (started_) {
    GotoPosition(0, kSilent);
  } else {
    position_ = 0;
    completedLoops_ = 0;
  }
  complete_ = false;
  OnSeekStart();
}

void TweenBase::GotoPosition(double position, Mode mode) {
  const int loops = EffectiveLoops();
  const bool zero = !(duration_ > 0);
  const int runs = loops < 0 ? 1 : loops;  // loops a zero-length tween completes
  double full = duration_ * loops;
  if (zero) {
    full = 0;
  } else if (loops < 0) {
    full = forcedEnd_ >= 0 ? forcedEnd_ : kInfinity;
  }
  double p = std::clamp(position, 0.0, full);
  if (full - p <= kEps) p = full;
  // A zero-length tween shows its end only when it completes; moved back, its start.
  const bool atEnd = p >= full && (!zero || mode.complete);
  const int oldCompleted = completedLoops_;
  position_ = p;

  const double cycles = zero ? 0 : p / duration_;
  int loop = 0;
  double fraction = atEnd ? 1 : 0;
  if (zero) {
    loop = atEnd ? runs - 1 : 0;
  } else {
    // A boundary belongs to the loop that ends there.
    loop = static_cast<int>(std::clamp(std::ceil(cycles - kEps) - 1, 0.0, 2e9));
    fraction = std::clamp(cycles - loop, 0.0, 1.0);
  }
  Apply(loop, fraction, mode);
  if (killed_) return;
  if (mode.callbacks) Fire(onUpdate_);
  if (killed_) return;

  int completed = 0;
  if (zero) {
    completed = atEnd ? runs : 0;
  } else {
    completed = static_cast<int>(std::clamp(std::floor(cycles + kEps), 0.0, loops < 0 ? 2e9 : loops));
  }
  completedLoops_ = completed;
  if (mode.callbacks) {
    for (int i = oldCompleted; i < completed && !killed_; ++i) Fire(onStepComplete_);
    if (killed_) return;
  }
  if (!atEnd) {
    complete_ = false;
    return;
  }
  if (complete_ || !mode.complete) return;
  complete_ = true;
  if (parent_ == nullptr) playing_ = false;
  Fire(onComplete_);
  if (!killed_ && parent_ == nullptr && autoKill_) KillNow();
}

void TweenBase::SeekAsChild(double time, Mode mode) {
  if (killed_ || (present_ && !present_())) return;
  if (time < 0) time = -1;  // before its slot: every such time is the same
  if (time == childTime_) return;
  childTime_ = time;
  const double p = time - delay_;
  if (p < 0) {
    // Before its start (in its slot's delay, or before the slot): a child
    // that ran shows its start again.
    if (started_) GotoPosition(0, kSilent);
    return;
  }
  if (!started_) {
    started_ = true;
    Begin();
    if (killed_) return;
    if (mode.callbacks) Fire(onStart_);
    if (killed_) return;
  }
  GotoPosition(p, mode);
}

}  // namespace tween
