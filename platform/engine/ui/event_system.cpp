#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic_raycaster.h"

namespace ui {

namespace {

// Two presses of one object within this many seconds count as one more click.
constexpr double kMultiClickSeconds = 0.3;

bool IsAncestorOrSelf(const engine::GameObject* ancestor, const engine::GameObject* object) {
  return ancestor != nullptr && object != nullptr && object->transform()->IsChildOf(ancestor->transform());
}

// The nearest object that is (or is above) both; null when they share none.
engine::GameObject* CommonRoot(engine::GameObject* a, engine::GameObject* b) {
  for (engine::Transform* t = a != nullptr ? a->transform() : nullptr; t != nullptr; t = t->parent()) {
    if (IsAncestorOrSelf(t->gameObject(), b)) return t->gameObject();
  }
  return nullptr;
}

// The camera the pressed element is seen through: its canvas's world camera,
// null for an overlay canvas (or when nothing was hit).
engine::Camera* PressCamera(engine::GameObject* pressed) {
  Canvas* canvas = pressed != nullptr ? Canvas::NearestCanvas(pressed) : nullptr;
  return canvas != nullptr ? canvas->worldCamera() : nullptr;
}

}  // namespace

void EventSystem::OnEnable() {
  s_current = this;
}

void EventSystem::OnDisable() {
  if (s_current == this) s_current = nullptr;
  // Pointers held by a disabled event system get no more events.
  pointers_.clear();
}

std::vector<RaycastResult> EventSystem::RaycastAll(engine::Vector2 screenPoint) const {
  return GraphicRaycaster::RaycastAll(screenPoint);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto data = PointerData(pointerId);
  return data != nullptr && static_cast<bool>(data->pointerEnter);
}

std::shared_ptr<PointerEventData> EventSystem::PointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() ? it->second : nullptr;
}

void EventSystem::SetSelectedGameObject(engine::GameObject* object) {
  if (selecting_ || object == selected_.Get()) return;
  selecting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{selecting_};
  BaseEventData data;
  ExecuteEvents::Execute(selected_.Get(), data, &IDeselectHandler::OnDeselect);
  selected_ = object;
  ExecuteEvents::Execute(selected_.Get(), data, &ISelectHandler::OnSelect);
}

void EventSystem::Update() {
  if (s_current != this) return;
  // A copy: handlers may drive more input, which waits for the next frame.
  std::vector<engine::Touch> touches = engine::Input::touches();
  for (const auto& touch : touches) {
    if (!isActiveAndEnabled()) return;
    Process(touch);
  }
}

void EventSystem::Process(const engine::Touch& touch) {
  auto& slot = pointers_[touch.fingerId];
  if (slot == nullptr || touch.phase == engine::TouchPhase::Began) {
    slot = std::make_shared<PointerEventData>();
    slot->pointerId = touch.fingerId;
  }
  std::shared_ptr<PointerEventData> data = slot;  // kept while its handlers run
  data->Reset();
  data->position = touch.position;
  data->delta = touch.deltaPosition;
  auto hits = RaycastAll(touch.position);
  data->pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  engine::GameObject* over = data->pointerCurrentRaycast.gameObject.Get();

  switch (touch.phase) {
    case engine::TouchPhase::Began:
      data->pressPosition = touch.position;
      data->pointerPressRaycast = data->pointerCurrentRaycast;
      data->pressEventCamera = PressCamera(over);
      EnterAndExit(*data, over);
      Press(*data, over);
      InitializeDrag(*data, over);
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Canceled:
      // A last move that came with the release is dragged first.
      if (data->delta != engine::Vector2{}) ProcessDrag(*data);
      Release(*data, over, touch.phase == engine::TouchPhase::Canceled);
      EndDrag(*data);
      EnterAndExit(*data, nullptr);  // the finger left the screen
      pointers_.erase(touch.fingerId);
      break;
    case engine::TouchPhase::Moved:
      EnterAndExit(*data, over);
      ProcessDrag(*data);
      break;
    case engine::TouchPhase::Stationary:
      EnterAndExit(*data, over);
      break;
  }
}

void EventSystem::Press(PointerEventData& data, engine::GameObject* over) {
  data.eligibleForClick = true;
  // A press outside the selected object's select handler ends the selection.
  if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.Get()) SetSelectedGameObject(nullptr);
  engine::GameObject* pressed =
      ExecuteEvents::ExecuteHierarchy(over, data, &IPointerDownHandler::OnPointerDown);
  if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  double now = engine::Time::unscaledTime();
  if (pressed != nullptr && pressed == data.lastPress.Get() && now - data.clickTime < kMultiClickSeconds) {
    ++data.clickCount;
  } else {
    data.clickCount = 1;
  }
  data.clickTime = now;
  data.pointerPress = pressed;
  data.rawPointerPress = over;
}

void EventSystem::Release(PointerEventData& data, engine::GameObject* over, bool canceled) {
  engine::GameObject* pressed = data.pointerPress.Get();
  ExecuteEvents::Execute(pressed, data, &IPointerUpHandler::OnPointerUp);
  engine::GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  if (!canceled && data.eligibleForClick && pressed != nullptr && pressed == clickHandler)
    ExecuteEvents::Execute(pressed, data, &IPointerClickHandler::OnPointerClick);
  data.eligibleForClick = false;
  data.lastPress = pressed;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
}

void EventSystem::EnterAndExit(PointerEventData& data, engine::GameObject* over) {
  engine::GameObject* entered = data.pointerEnter.Get();
  if (over == entered && over != nullptr) return;
  if (over == nullptr || entered == nullptr) {
    // Leaving everything (or what was entered is gone): exit every hovered
    // object, from the entered one up, then any other still hovered.
    std::vector<engine::Handle<engine::GameObject>> order;
    for (engine::Transform* t = entered != nullptr ? entered->transform() : nullptr; t != nullptr;
         t = t->parent())
      order.emplace_back(t->gameObject());
    for (const auto& h : data.hovered) {
      if (h && std::find(order.begin(), order.end(), h) == order.end()) order.push_back(h);
    }
    data.hovered.clear();
    for (const auto& h : order) ExecuteEvents::Execute(h.Get(), data, &IPointerExitHandler::OnPointerExit);
    data.pointerEnter = nullptr;
    if (over == nullptr) return;
    entered = nullptr;
  }
  engine::GameObject* common = CommonRoot(entered, over);
  // Exit from the old object up to (not including) the common root ...
  for (engine::Transform* t = entered != nullptr ? entered->transform() : nullptr; t != nullptr;
       t = t->parent()) {
    engine::GameObject* go = t->gameObject();
    if (go == common) break;
    ExecuteEvents::Execute(go, data, &IPointerExitHandler::OnPointerExit);
    std::erase_if(data.hovered, [&](const auto& h) { return h.Get() == go || !h; });
  }
  data.pointerEnter = over;
  // ... and enter from the new one up to it.
  std::vector<engine::GameObject*> entering;
  for (engine::Transform* t = over->transform(); t != nullptr; t = t->parent()) {
    if (t->gameObject() == common) break;
    entering.push_back(t->gameObject());
  }
  for (engine::GameObject* go : entering) {
    ExecuteEvents::Execute(go, data, &IPointerEnterHandler::OnPointerEnter);
    data.hovered.emplace_back(go);
  }
}

}  // namespace ui
