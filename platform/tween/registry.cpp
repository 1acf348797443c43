/*
 * Runs the standalone tweens on the engine's frame and puts off destroying whatever was killed or
 * replaced until no dispatch is running. Adopt hooks the frame step and lists the tween, Update
 * steps the list under a Dispatch guard, and Retire and Bury queue what must go. The outermost
 * guard's destructor then flushes both queues. Killed or placed tweens stay in the list, counted
 * in gone_, until Compact erases them.
 */
#include "tween/registry.h"

#include <algorithm>

#include "engine/engine.h"
#include "tasks/main_thread_check.h"

namespace tween::detail {

Registry& Registry::Get() {
  static Registry registry;
  return registry;
}

Registry::Dispatch::~Dispatch() {
  Registry& r = Get();
  if (--r.depth_ == 0) r.Flush();
}

void Registry::Adopt(TweenPtr tween) {
  ZU_DCHECK_MAIN_THREAD();
  EnsureHooked();
  active_.push_back(std::move(tween));
}

void Registry::Detach(TweenBase&) {
  ++gone_;
  MaybeCompact();
}

void Registry::Retire(TweenBase& tween) {
  // A tween in a sequence was counted by Detach when it was placed, so counting it here again
  // would make gone_ too high.
  if (tween.parent_ == nullptr) ++gone_;
  drops_.push_back(tween.shared_from_this());
  if (depth_ == 0) Flush();
}

void Registry::Bury(std::unique_ptr<Callback> callback) {
  if (callback && depth_ > 0) buried_.push_back(std::move(callback));
}

void Registry::Flush() {
  if (flushing_) return;
  // Counted as a dispatch, so that what a drop releases waits its turn.
  flushing_ = true;
  ++depth_;
  while (!drops_.empty() || !buried_.empty()) {
    auto drops = std::move(drops_);
    drops_.clear();
    buried_.clear();
    for (auto& t : drops) t->Drop();
  }
  --depth_;
  flushing_ = false;
  MaybeCompact();
}

void Registry::MaybeCompact() {
  // Waits until over 32 entries, and over half of the list, are gone: 40 of 70 compacts, 40 of 90
  // does not. Update walks by index, so nothing may be erased under it.
  if (depth_ == 0 && !updating_ && gone_ > 32 && gone_ * 2 > active_.size()) Compact();
}

void Registry::Compact() {
  std::erase_if(active_, [](const TweenPtr& t) { return t->killed_ || t->parent_ != nullptr; });
  gone_ = 0;
}

void Registry::Update(double deltaTime) {
  ZU_DCHECK_MAIN_THREAD();
  if (updating_) return;  // an update from inside a callback of this one
  {
    Dispatch guard;
    updating_ = true;
    // By index and up to the count at the start: tweens made meanwhile start
    // at the next update, and the list may grow (and move) during a step.
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) active_[i]->Step(deltaTime);
    // Cleared before the guard ends, so that the flush it sets off may compact.
    updating_ = false;
  }
  if (gone_ > 0 && depth_ == 0) Compact();
}

void Registry::EnsureHooked() {
  if (!hookToken_.expired()) return;
  engine::Engine* engine = engine::Engine::Current();
  if (engine == nullptr) return;
  auto token = std::make_shared<char>();
  // Only the step's lambda owns the token, so it expires with the step and the next Adopt hooks
  // again.
  hookToken_ = token;
  hookId_ = engine->AddFrameStep(engine::FrameStepPoint::BeforeLateUpdate, [token] {
    if (engine::Engine* e = engine::Engine::Current()) Get().Update(e->deltaTime());
  });
}

bool Registry::hooked() const {
  return !hookToken_.expired();
}

int Registry::ActiveCount() const {
  return static_cast<int>(std::count_if(active_.begin(), active_.end(),
                                        [](const TweenPtr& t) { return !t->killed_ && !t->parent_; }));
}

void Registry::Reset() {
  if (!hookToken_.expired()) {
    if (engine::Engine* engine = engine::Engine::Current()) engine->RemoveFrameStep(hookId_);
  }
  hookToken_.reset();
  auto active = std::move(active_);
  active_.clear();
  for (auto& t : active) t->killed_ = true;
  drops_.insert(drops_.end(), active.begin(), active.end());
  for (auto& t : drops_) t->Drop();
  drops_.clear();
  buried_.clear();
  gone_ = 0;
}

}  // namespace tween::detail
