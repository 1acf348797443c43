// Drags in the event system, driven through the engine's input source: the
// threshold, the order of the four events and what they carry, the object
// that takes the drag, a press that a drag takes from a button, cancel; and
// the scroll view's content following a drag on its axes, kept inside the
// content's ends, with handlers a derived scroll view overrides.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/drag_handlers.h"
#include "engine/ui/scroll_rect.h"
#include "fixtures/ui_scene.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector2;
using ui::PointerEventData;
using ui::testing::UiScene;

std::string Str(Vector2 v) {
  return "(" + std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) + ")";
}

// Writes every drag event it gets: name, pointer, position, delta, press position.
struct DragLog : engine::Component,
                 ui::IInitializePotentialDragHandler,
                 ui::IBeginDragHandler,
                 ui::IDragHandler,
                 ui::IEndDragHandler {
  std::vector<std::string>* log = nullptr;
  void Note(const char* what, const PointerEventData& d) {
    log->push_back(gameObject()->name() + ":" + what + " p" + std::to_string(d.pointerId) + " " +
                   Str(d.position) + " d" + Str(d.delta) + " from" + Str(d.pressPosition));
  }
  void OnInitializePotentialDrag(PointerEventData& d) override { Note("potential", d); }
  void OnBeginDrag(PointerEventData& d) override { Note("begin", d); }
  void OnDrag(PointerEventData& d) override { Note("drag", d); }
  void OnEndDrag(PointerEventData& d) override { Note("end", d); }
};

class Drags : public testing::Test {
 protected:
  DragLog* Dragged(GameObject* object) {
    auto* c = object->AddComponent<DragLog>();
    c->log = &log;
    return c;
  }
  void Press(Vector2 at, int finger = 0) {
    Input::PressPointer(finger, at);
    scene.engine.Tick();
  }
  void Move(Vector2 to, int finger = 0) {
    Input::MovePointer(finger, to);
    scene.engine.Tick();
  }
  void Release(int finger = 0) {
    Input::ReleasePointer(finger);
    scene.engine.Tick();
  }

  UiScene scene;
  std::vector<std::string> log;
};

TEST_F(Drags, BeginPastTheThresholdThenDragAndEndWithTheirDeltas) {
  Dragged(scene.ImageAt("panel", {0, 0, 500, 500})->gameObject());
  Press({100, 100});
  Move({105, 100});  // 5 px: still a press
  Move({106, 108});  // exactly 10 px from the press: the drag begins
  Move({130, 120});
  Release();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "panel:potential p0 (100,100) d(0,0) from(100,100)",
                     "panel:begin p0 (106,108) d(1,8) from(100,100)",
                     "panel:drag p0 (130,120) d(24,12) from(100,100)",
                     "panel:end p0 (130,120) d(0,0) from(100,100)",
                 }));
}

TEST_F(Drags, ThresholdIsASettingAndAPressThatNeverMovesFarHasNoDrag) {
  Dragged(scene.ImageAt("panel", {0, 0, 500, 500})->gameObject());
  EXPECT_THROW(scene.eventSystem->SetPixelDragThreshold(-1), std::invalid_argument);
  scene.eventSystem->SetPixelDragThreshold(40);
  Press({100, 100});
  Move({130, 100});
  Release();
  EXPECT_EQ(log.size(), 1u);  // the potential drag only
  log.clear();
  scene.eventSystem->SetPixelDragThreshold(0);
  Press({100, 100});
  Move({101, 100});
  EXPECT_EQ(log.back(), "panel:begin p0 (101,100) d(1,0) from(100,100)");
  Release();
}

TEST_F(Drags, NearestDragHandlerAboveTheHitTakesItAndAPressedButtonGetsNoClick) {
  GameObject* panel = scene.ImageAt("panel", {0, 0, 500, 500})->gameObject();
  Dragged(panel);
  auto* button = scene.Add<ui::Button>(scene.ImageAt("button", {50, 50, 100, 100}, panel)->gameObject());
  int clicks = 0;
  button->onClick()->AddListener(ui::MakeAction([&] { ++clicks; }));

  scene.Tap({60, 60});  // no drag: the button clicks
  EXPECT_EQ(clicks, 1);
  log.clear();
  Press({60, 60});
  EXPECT_TRUE(button->isPointerDown());
  Move({90, 60});
  EXPECT_FALSE(button->isPointerDown());  // the drag took the press: the button got its up
  Release();
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].rfind("panel:begin", 0), 0u);

  log.clear();
  scene.ImageAt("outside", {600, 600, 100, 100});
  Press({650, 650});
  Move({700, 700});
  Release();
  EXPECT_TRUE(log.empty());  // nothing at or above the hit drags
}

TEST_F(Drags, EachPointerDragsOnItsOwnAndACancelEndsTheDrag) {
  Dragged(scene.ImageAt("left", {0, 0, 400, 400})->gameObject());
  Dragged(scene.ImageAt("right", {500, 0, 400, 400})->gameObject());
  Input::PressPointer(0, {100, 100});
  Input::PressPointer(1, {600, 100});
  scene.engine.Tick();
  Input::MovePointer(0, {150, 100});
  Input::MovePointer(1, {600, 180});
  scene.engine.Tick();
  Input::CancelPointer(1);
  Input::ReleasePointer(0);
  scene.engine.Tick();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "left:potential p0 (100,100) d(0,0) from(100,100)",
                     "right:potential p1 (600,100) d(0,0) from(600,100)",
                     "left:begin p0 (150,100) d(50,0) from(100,100)",
                     "right:begin p1 (600,180) d(0,80) from(600,100)",
                     "left:end p0 (150,100) d(0,0) from(100,100)",
                     "right:end p1 (600,180) d(0,0) from(600,100)",
                 }));
}

// A scroll view 400 x 300 at (100, 100) over content 1200 x 600.
class ScrollDrags : public Drags {
 protected:
  template <class S = ui::ScrollRect>
  S* MakeScroll() {
    GameObject* view = scene.ImageAt("view", {100, 100, 400, 300})->gameObject();
    content = ui::RectTransform::Of(scene.Element("content", {0, 0, 1200, 600}, view));
    auto* scroll = view->AddComponent<S>();
    scroll->SetContent(content);
    return scroll;
  }
  ui::RectTransform* content = nullptr;
};

TEST_F(ScrollDrags, ContentFollowsTheDragOnItsAxesInsideItsEnds) {
  ui::ScrollRect* scroll = MakeScroll();
  scroll->SetVertical(false);
  Press({300, 250});
  Move({290, 250});  // the drag begins here: the content follows from this point
  Move({90, 270});
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 200.0f / 800);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);  // does not scroll vertically
  Move({-2000, 270});
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
  Move({2000, 100});
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
  Move({190, 100});
  Release();
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 100.0f / 800);  // stays where it was let go

  scroll->SetVertical(true);
  Press({300, 250});
  Move({300, 150});
  Move({300, 100});  // 50 px down of the 300 hidden
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 50.0f / 300);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 100.0f / 800);
  Release();
}

struct Locked : ui::ScrollRect {
  int drags = 0;
  void OnDrag(PointerEventData&) override { ++drags; }  // moves nothing
};

TEST_F(ScrollDrags, ADerivedScrollViewOverridesTheHandlers) {
  Locked* scroll = MakeScroll<Locked>();
  Press({300, 250});
  Move({250, 250});
  Move({200, 250});
  Release();
  EXPECT_EQ(scroll->drags, 1);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
}

}  // namespace

namespace {

// The drag handlers above an object: the parent and its ancestors only, inactive and disabled ones too,
// nearest first; delivery skips what was destroyed since.
TEST_F(Drags, HandlersInParentsAreFoundAboveTheObjectInactiveOnesIncluded) {
  GameObject* top = scene.Element("top", {0, 0, 500, 500});
  GameObject* middle = scene.Element("middle", {0, 0, 400, 400}, top);
  GameObject* self = scene.Element("self", {0, 0, 300, 300}, middle);
  Dragged(self);  // never its own
  auto* topLog = Dragged(top);
  Dragged(middle)->SetEnabled(false);
  middle->SetActive(false);
  auto* scroll = top->AddComponent<ui::ScrollRect>();  // handles all four as well

  auto above = ui::DragHandlersInParents::Of(self);
  ASSERT_EQ(above.beginDrag.size(), 3u);
  EXPECT_EQ(above.beginDrag[0]->gameObject(), middle);
  EXPECT_EQ(above.beginDrag[1].Get(), topLog);
  EXPECT_EQ(above.beginDrag[2].Get(), scroll);
  EXPECT_EQ(above.initializePotentialDrag.size(), 3u);
  EXPECT_EQ(above.drag.size(), 3u);
  EXPECT_EQ(above.endDrag.size(), 3u);

  engine::DestroyImmediate(scroll);
  PointerEventData data;
  data.position = {7, 8};
  ui::DragHandlersInParents::Deliver(above.beginDrag, data, &ui::IBeginDragHandler::OnBeginDrag);
  EXPECT_EQ(log, (std::vector<std::string>{"middle:begin p0 (7,8) d(0,0) from(0,0)",
                                           "top:begin p0 (7,8) d(0,0) from(0,0)"}));
  EXPECT_TRUE(ui::DragHandlersInParents::Of(top).beginDrag.empty());
  EXPECT_TRUE(ui::DragHandlersInParents::Of(nullptr).drag.empty());
}

}  // namespace
