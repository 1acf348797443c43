#include "core/lua/skeletal_waits.h"

#include <memory>
#include <utility>

#include "core/coroutine_proxy.h"
#include "core/zu_argument_error.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

using skeletal::SkeletalGraphic;

void RequireGraphic(const SkeletalGraphic* graphic, const char* member) {
  if (graphic == nullptr || graphic->IsDestroyed()) {
    throw ZuArgumentError(std::string(member) + ": the skeletal graphic is missing or destroyed", "graphic");
  }
}

engine::Routine WaitComplete(engine::Handle<SkeletalGraphic> graphic, skeletal::TrackEntryPtr entry,
                             lua::LuaFunctionPtr function) {
  while (!entry->IsComplete() && !entry->ended()) {
    if (!graphic) co_return;
    co_await engine::NextFrame{};
  }
  LuaFunctionHelper::Call(function);
}

// Listens to the state for one event of a name; stops listening at the first
// one, or when the routine that holds it ends or is stopped.
class OneEvent {
 public:
  OneEvent(skeletal::AnimationStatePtr state, std::string name) : state_(std::move(state)) {
    auto fired = fired_;
    auto token = token_;
    auto* s = state_.get();
    *token_ = state_->onEvent.Add(
        [fired, token, s, name = std::move(name)](skeletal::TrackEntry&, const skeletal::SkeletonEvent& e) {
          if (*fired || e.name() != name) return;
          *fired = true;
          s->onEvent.Remove(*token);
        });
  }
  OneEvent(const OneEvent&) = delete;
  OneEvent& operator=(const OneEvent&) = delete;
  ~OneEvent() { state_->onEvent.Remove(*token_); }
  bool fired() const { return *fired_; }

 private:
  skeletal::AnimationStatePtr state_;
  std::shared_ptr<bool> fired_ = std::make_shared<bool>(false);
  std::shared_ptr<engine::EventToken> token_ = std::make_shared<engine::EventToken>(0);
};

engine::Routine WaitEvent(engine::Handle<SkeletalGraphic> graphic, skeletal::AnimationStatePtr state,
                          std::string eventName, lua::LuaFunctionPtr function) {
  OneEvent event(std::move(state), std::move(eventName));
  while (!event.fired()) {
    if (!graphic) co_return;
    co_await engine::NextFrame{};
  }
  LuaFunctionHelper::Call(function);
}

}  // namespace

void SkeletalGraphicWaits::WaitForSkeletalAnimationComplete(SkeletalGraphic* graphic,
                                                            lua::LuaFunctionPtr function) {
  ZU_DCHECK_MAIN_THREAD();
  RequireGraphic(graphic, "WaitForSkeletalAnimationComplete");
  skeletal::TrackEntryPtr entry =
      graphic->AnimationState() ? graphic->AnimationState()->GetCurrent(0) : nullptr;
  if (!entry) {
    LuaFunctionHelper::Call(function);
    return;
  }
  CoroutineProxy::Start(
      WaitComplete(engine::Handle<SkeletalGraphic>(graphic), std::move(entry), std::move(function)));
}

void SkeletalGraphicWaits::WaitForSkeletalEvent(SkeletalGraphic* graphic, std::string eventName,
                                                lua::LuaFunctionPtr function) {
  ZU_DCHECK_MAIN_THREAD();
  RequireGraphic(graphic, "WaitForSkeletalEvent");
  if (!graphic->AnimationState()) {
    throw ZuArgumentError(
        "WaitForSkeletalEvent: the skeletal graphic has no animation state (no skeleton data)", "graphic");
  }
  CoroutineProxy::Start(WaitEvent(engine::Handle<SkeletalGraphic>(graphic), graphic->AnimationState(),
                                  std::move(eventName), std::move(function)));
}

}  // namespace ZuFramework
