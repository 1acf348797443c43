/*
 * Plays motions as a tween whose progress t is bent by one curve per axis and then mapped between
 * a start and an end value. To and By fix both ends and hand over to Run, whose tween calls Step
 * as it advances and Completed at its end. The editor class plays the same kind of motion on two
 * axes, driven by flags that its Update consumes. The controller sets those flags on the editors
 * below it and can also show them a chosen moment directly. CurveMotion does the reading and
 * writing of the object's values.
 */
#include "ui/normalized_tweener.h"

#include <stdexcept>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "script/lua_function_helper.h"
#include "tasks/main_thread_check.h"
#include "ui/curve_motion.h"

namespace ZuFramework::UIKit {

namespace {

CurveMotion::Kind KindOf(NormalizedTweener::TweenType type) {
  switch (type) {
    case NormalizedTweener::TweenType::Postion:
      return CurveMotion::Kind::WorldPosition;
    case NormalizedTweener::TweenType::LocalPostion:
      return CurveMotion::Kind::LocalPosition;
    case NormalizedTweener::TweenType::Rotation:
      return CurveMotion::Kind::LocalRotation;
    default:
      return CurveMotion::Kind::Anchored;  // 0 and any other value
  }
}

// A curve the scene left unset fails the step (and so the tween).
float Shape(const CurvePtr& curve, const char* owner, const char* axis, float t) {
  if (!curve) throw std::runtime_error(std::string(owner) + ": " + axis + " is not set");
  return curve->Evaluate(t);
}

// The factor is not clamped, so a curve may overshoot: from 2 to 10, 0.25 gives 4 and 1.2 gives
// 11.6.
float Along(float start, float end, float k) {
  return start + (end - start) * k;
}

}  // namespace

// ---- NormalizedTweener

std::shared_ptr<Tweener> NormalizedTweener::To(engine::Vector3 endValue, float duration, float delay) {
  ZU_DCHECK_MAIN_THREAD();
  // Read at the call and not when the delay ends, so a move of the object during the delay does
  // not change the start.
  _startValue = CurveMotion::Read(KindOf(_tweenType), *gameObject(), _rectTransform);
  _endValue = endValue;
  return Run(duration, delay);
}

std::shared_ptr<Tweener> NormalizedTweener::By(engine::Vector3 startValue, float duration, float delay) {
  ZU_DCHECK_MAIN_THREAD();
  _startValue = startValue;
  // The current value becomes the end here, so the first step takes the object to startValue and
  // the motion brings it back.
  _endValue = CurveMotion::Read(KindOf(_tweenType), *gameObject(), _rectTransform);
  return Run(duration, delay);
}

std::shared_ptr<Tweener> NormalizedTweener::Run(float duration, float delay) {
  // The earlier tween has to stop first, or both would write the object's value in turn.
  if (_tween) _tween->Kill();
  _tween = CurveMotion::Start<NormalizedTweener>(
      this, duration, delay, [](NormalizedTweener& n, float t) { n.Step(t); },
      [](NormalizedTweener& n) { n.Completed(); });
  return std::make_shared<Tweener>(_tween);
}

void NormalizedTweener::Kill(bool complte) {
  ZU_DCHECK_MAIN_THREAD();
  if (_tween) _tween->Kill(complte);
}

void NormalizedTweener::OnComplete(lua::LuaFunctionPtr func) {
  ZU_DCHECK_MAIN_THREAD();
  // The same function may be set again; disposing it then would leave a released reference in the
  // slot.
  if (_onComplete != func) LuaFunctionHelper::Dispose(_onComplete);
  _onComplete = std::move(func);
}

void NormalizedTweener::Step(float t) {
  // Each axis needs its curve, even one whose start and end are equal. If one is missing, the
  // exception comes before the write and the object stays where it was.
  _currentValue = {Along(_startValue.x, _endValue.x, Shape(_curveX, "NormalizedTweener", "_curveX", t)),
                   Along(_startValue.y, _endValue.y, Shape(_curveY, "NormalizedTweener", "_curveY", t)),
                   Along(_startValue.z, _endValue.z, Shape(_curveZ, "NormalizedTweener", "_curveZ", t))};
  CurveMotion::Write(KindOf(_tweenType), *gameObject(), _rectTransform, _currentValue);
}

void NormalizedTweener::Completed() {
  // Cleared before the callbacks run, so that a To or By started from one of them does not kill
  // the tween that is just finishing.
  _tween = nullptr;
  if (_onEndCS) _onEndCS();
  LuaFunctionHelper::Call(_onComplete);
  // The Lua function serves one completion and must be registered again for the next motion, while
  // _onEndCS stays set.
  LuaFunctionHelper::Dispose(_onComplete);
  _onComplete = nullptr;
}

void NormalizedTweener::Awake() {
  _rectTransform = gameObject()->GetComponent<ui::RectTransform>();
}

void NormalizedTweener::OnDestroy() {
  LuaFunctionHelper::Dispose(_onComplete);
  _onComplete = nullptr;
}

std::unique_ptr<engine::Component> NormalizedTweener::Clone() const {
  // Only the scene's settings are taken over. The curves are shared with the source, the rect
  // transform is found in the copy's own Awake, and values, tween and callbacks start empty.
  auto copy = std::make_unique<NormalizedTweener>();
  copy->_tweenType = _tweenType;
  copy->_curveX = _curveX;
  copy->_curveY = _curveY;
  copy->_curveZ = _curveZ;
  return copy;
}

// ---- NormalizedTweenerEditor

IZuLogger& NormalizedTweenerEditor::s_logger() {
  // The static pointer is made at the first call and keeps the logger alive, so the returned
  // reference stays valid.
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("NormalizedTweenerEditor");
  return *logger;
}

void NormalizedTweenerEditor::Awake() {
  _rectTransform = gameObject()->GetComponent<ui::RectTransform>();
}

void NormalizedTweenerEditor::Update() {
  // Each flag is a request for one action and is cleared once served. With both set, the tween is
  // started first and the start value written after it, without stopping the tween.
  if (play) {
    Play();
    play = false;
  }
  if (reset) {
    Write(startValue);
    reset = false;
  }
}

void NormalizedTweenerEditor::Play() {
  // A motion still running goes on beside the new one, as in the authoring tool.
  _tween = CurveMotion::Start<NormalizedTweenerEditor>(
      this, duration, delay, [](NormalizedTweenerEditor& e, float t) { e.ShowAt(t); },
      [](NormalizedTweenerEditor& e) { e._tween = nullptr; });
}

void NormalizedTweenerEditor::ShowAt(float t) {
  _currentValue = {Along(startValue.x, endValue.x, Shape(curveX, "NormalizedTweenerEditor", "curveX", t)),
                   Along(startValue.y, endValue.y, Shape(curveY, "NormalizedTweenerEditor", "curveY", t))};
  Write(_currentValue);
}

void NormalizedTweenerEditor::Write(engine::Vector2 value) {
  const CurveMotion::Kind kind = tweenType == TweenType::Postion        ? CurveMotion::Kind::WorldPosition
                                 : tweenType == TweenType::LocalPostion ? CurveMotion::Kind::LocalPosition
                                                                        : CurveMotion::Kind::Anchored;
  // These motions have two axes, so z is passed as 0 whatever the object had before.
  CurveMotion::Write(kind, *gameObject(), _rectTransform, {value.x, value.y, 0});
}

void NormalizedTweenerEditor::OnDestroy() {
  // Values tuned while playing survive in the template the authoring tool linked.
  NormalizedTweenerEditor* prefab = _prefabScript.Get();
  // Without a link there is nowhere to keep the values. Clone leaves the link out, so a copy does
  // not write to the template either.
  if (prefab == nullptr) return;
  prefab->tweenType = tweenType;
  prefab->curveX = curveX;
  prefab->curveY = curveY;
  prefab->startValue = startValue;
  prefab->endValue = endValue;
  prefab->duration = duration;
  prefab->delay = delay;
}

std::unique_ptr<engine::Component> NormalizedTweenerEditor::Clone() const {
  auto copy = std::make_unique<NormalizedTweenerEditor>();
  copy->tweenType = tweenType;
  copy->curveX = curveX;
  copy->curveY = curveY;
  copy->startValue = startValue;
  copy->endValue = endValue;
  copy->duration = duration;
  copy->delay = delay;
  return copy;
}

// ---- NormalizedTweenerController

void NormalizedTweenerController::Awake() {
  // The editors are gathered once; any added below this object later are not reached until Awake
  // runs again.
  _editors.clear();
  for (auto* editor : gameObject()->GetComponentsInChildren<NormalizedTweenerEditor>(true)) {
    _editors.emplace_back(editor);
  }
}

void NormalizedTweenerController::Update() {
  if (play || reset) {
    for (const auto& editor : _editors) {
      // The list holds handles, so an editor that is gone by now is passed over.
      if (!editor) continue;
      // Only the request is passed on; the editor acts on it in its own Update.
      if (play) editor->play = true;
      if (reset) editor->reset = true;
    }
    play = false;
    reset = false;
  }
  engine::Engine* current = engine::Engine::Current();
  // Compared in each update, so a time scale set elsewhere is put back to the controller's own
  // value.
  if (current != nullptr && current->timeScale() != timeScale) current->SetTimeScale(timeScale);
  // Acting only on a change leaves running tweens alone while the time stands still. Setting time
  // to 0.3 shows that moment once.
  if (time != _currentTime) {
    _currentTime = time;
    for (const auto& editor : _editors) {
      if (editor) editor->ShowAt(time);
    }
  }
}

std::unique_ptr<engine::Component> NormalizedTweenerController::Clone() const {
  // _currentTime is not copied and starts at 0, so a copy whose time is 0.3 shows that moment in
  // its first Update.
  auto copy = std::make_unique<NormalizedTweenerController>();
  copy->timeScale = timeScale;
  copy->time = time;
  return copy;
}

}  // namespace ZuFramework::UIKit
