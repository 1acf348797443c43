#include "engine/input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/input_state.h"
#include "tasks/main_thread_check.h"

namespace engine {
namespace detail {

Touch* InputState::FindTouch(int fingerId) {
  for (auto& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

void InputState::BeginFrame() {
  down_.clear();
  up_.clear();
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Keys and fingers that changed between up and down in this frame; what is
  // queued for them after that change waits for the next frame, in order.
  std::set<KeyCode> changedKeys, blockedKeys;
  std::set<int> changedFingers, blockedFingers;
  std::vector<Queued> later;
  for (const Queued& q : queued_) {
    bool isKey = q.kind == Kind::KeyPress || q.kind == Kind::KeyRelease;
    if (isKey ? blockedKeys.count(q.key) != 0 : blockedFingers.count(q.fingerId) != 0) {
      later.push_back(q);
      continue;
    }
    bool defer = isKey ? changedKeys.count(q.key) != 0 : changedFingers.count(q.fingerId) != 0;
    if (defer) {
      if (isKey) {
        blockedKeys.insert(q.key);
      } else {
        blockedFingers.insert(q.fingerId);
      }
      later.push_back(q);
      continue;
    }
    switch (q.kind) {
      case Kind::KeyPress:
        held_.insert(q.key);
        down_.insert(q.key);
        changedKeys.insert(q.key);
        break;
      case Kind::KeyRelease:
        held_.erase(q.key);
        up_.insert(q.key);
        changedKeys.insert(q.key);
        break;
      case Kind::PointerPress:
        touches_.push_back(Touch{q.fingerId, q.position, {}, q.position, TouchPhase::Began});
        changedFingers.insert(q.fingerId);
        break;
      case Kind::PointerMove:
        if (Touch* t = FindTouch(q.fingerId)) {
          t->deltaPosition += q.position - t->position;
          t->position = q.position;
          t->phase = TouchPhase::Moved;
        }
        break;
      case Kind::PointerRelease:
      case Kind::PointerCancel:
        if (Touch* t = FindTouch(q.fingerId)) {
          t->phase = q.kind == Kind::PointerRelease ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        changedFingers.insert(q.fingerId);
        break;
    }
  }
  queued_ = std::move(later);
}

void InputState::QueueKey(KeyCode key, bool press) {
  bool down = drivenKeys_.count(key) != 0;
  if (press == down) {
    throw std::logic_error(std::string("Input: key ") + std::to_string(static_cast<int>(key)) +
                           (press ? " is already down" : " is not down"));
  }
  if (press) {
    drivenKeys_.insert(key);
  } else {
    drivenKeys_.erase(key);
  }
  queued_.push_back({press ? Kind::KeyPress : Kind::KeyRelease, key, 0, {}});
}

void InputState::QueuePress(int fingerId, Vector2 position) {
  if (!drivenPointers_.insert(fingerId).second) {
    throw std::logic_error("Input: pointer " + std::to_string(fingerId) + " is already down");
  }
  queued_.push_back({Kind::PointerPress, KeyCode::None, fingerId, position});
}

void InputState::QueueMove(int fingerId, Vector2 position) {
  if (drivenPointers_.count(fingerId) == 0) {
    throw std::logic_error("Input: pointer " + std::to_string(fingerId) + " is not down");
  }
  queued_.push_back({Kind::PointerMove, KeyCode::None, fingerId, position});
}

void InputState::QueueEnd(int fingerId, bool cancel) {
  if (drivenPointers_.erase(fingerId) == 0) {
    throw std::logic_error("Input: pointer " + std::to_string(fingerId) + " is not down");
  }
  queued_.push_back({cancel ? Kind::PointerCancel : Kind::PointerRelease, KeyCode::None, fingerId, {}});
}

}  // namespace detail

namespace {

const detail::InputState* Reading() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? &engine->input() : nullptr;
}

detail::InputState& Driving(const char* what) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw std::logic_error(std::string("Input::") + what + " needs an engine");
  return engine->input();
}

void RequireFinite(Vector2 p, const char* what) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y))
    throw std::invalid_argument(std::string("Input::") + what + ": the position is not finite");
}

}  // namespace

bool Input::GetKey(KeyCode key) {
  const auto* s = Reading();
  return s != nullptr && s->held(key);
}

bool Input::GetKeyDown(KeyCode key) {
  const auto* s = Reading();
  return s != nullptr && s->wentDown(key);
}

bool Input::GetKeyUp(KeyCode key) {
  const auto* s = Reading();
  return s != nullptr && s->wentUp(key);
}

const std::vector<Touch>& Input::touches() {
  static const std::vector<Touch> kNone;
  const auto* s = Reading();
  return s != nullptr ? s->touches() : kNone;
}

bool Input::GetMouseButtonDown(int button) {
  const auto& all = touches();
  return button == 0 && !all.empty() && all.front().phase == TouchPhase::Began;
}

std::size_t Input::touchCount() {
  return touches().size();
}

Touch Input::GetTouch(std::size_t index) {
  const auto& all = touches();
  if (index >= all.size()) throw std::out_of_range("Input::GetTouch: index " + std::to_string(index));
  return all[index];
}

void Input::PressKey(KeyCode key) {
  ZU_DCHECK_MAIN_THREAD();
  Driving("PressKey").QueueKey(key, true);
}

void Input::ReleaseKey(KeyCode key) {
  ZU_DCHECK_MAIN_THREAD();
  Driving("ReleaseKey").QueueKey(key, false);
}

void Input::TapKey(KeyCode key) {
  ZU_DCHECK_MAIN_THREAD();
  auto& s = Driving("TapKey");
  s.QueueKey(key, true);
  s.QueueKey(key, false);
}

void Input::PressPointer(int fingerId, Vector2 position) {
  ZU_DCHECK_MAIN_THREAD();
  RequireFinite(position, "PressPointer");
  Driving("PressPointer").QueuePress(fingerId, position);
}

void Input::MovePointer(int fingerId, Vector2 position) {
  ZU_DCHECK_MAIN_THREAD();
  RequireFinite(position, "MovePointer");
  Driving("MovePointer").QueueMove(fingerId, position);
}

void Input::ReleasePointer(int fingerId) {
  ZU_DCHECK_MAIN_THREAD();
  Driving("ReleasePointer").QueueEnd(fingerId, false);
}

void Input::CancelPointer(int fingerId) {
  ZU_DCHECK_MAIN_THREAD();
  Driving("CancelPointer").QueueEnd(fingerId, true);
}

}  // namespace engine
