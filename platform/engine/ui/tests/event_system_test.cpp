// The event system: raycasts front to back over raycast targets only (canvas
// sorting, raycasters, canvas groups, raycast filters), and the routing of
// enter, down, up, click and exit to the objects under a pointer and above
// them; a failing handler is logged and the others still run; selection.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/input_field.h"
#include "fixtures/ui_scene.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector2;
using ui::testing::UiScene;

// Keeps the order RaycastAll returns, so an expected list reads from the frontmost hit to the one
// furthest back.
std::vector<std::string> HitNames(Vector2 at) {
  std::vector<std::string> names;
  for (const auto& hit : ui::GraphicRaycaster::RaycastAll(at)) names.push_back(hit.gameObject->name());
  return names;
}

// Has two uses: it turns away hits on the left of a 100 wide image at x 0, and it keeps the camera
// the raycast passed in so that a test can read it afterwards.
struct Filter : engine::Component, ui::ICanvasRaycastFilter {
  bool IsRaycastLocationValid(Vector2 p, const engine::Camera* camera) override {
    seen = camera;
    return p.x >= 50;  // only the right half
  }
  const engine::Camera* seen = nullptr;
};

// All three images share one canvas, where a later sibling lies in front of an earlier one.
// "front" covers only 0 to 50 on both axes, so (25, 25) meets all three and (75, 75) only the two
// larger ones. Each way of taking "middle" out is undone before the next is tried, so each
// expectation shows one cause.
TEST(Raycasts, FrontToBackOverRaycastTargetsOnly) {
  UiScene scene;
  scene.ImageAt("back", {0, 0, 100, 100});
  ui::Image* middle = scene.ImageAt("middle", {0, 0, 100, 100});
  scene.ImageAt("front", {0, 0, 50, 50});
  EXPECT_EQ(HitNames({25, 25}), (std::vector<std::string>{"front", "middle", "back"}));
  EXPECT_EQ(HitNames({75, 75}), (std::vector<std::string>{"middle", "back"}));
  EXPECT_TRUE(HitNames({150, 150}).empty());

  middle->SetRaycastTarget(false);
  EXPECT_EQ(HitNames({75, 75}), (std::vector<std::string>{"back"}));
  middle->SetRaycastTarget(true);
  ui::CanvasGroup::GetOrAdd(middle->gameObject())->SetBlocksRaycasts(false);
  EXPECT_EQ(HitNames({75, 75}), (std::vector<std::string>{"back"}));
  ui::CanvasGroup::GetOrAdd(middle->gameObject())->SetBlocksRaycasts(true);
  middle->gameObject()->AddComponent<Filter>();
  // At (25, 75) the point is above the 50 high "front" and fails the filter's x >= 50, which
  // leaves only "back". The filter takes out its own object and does not stop the ray.
  EXPECT_EQ(HitNames({25, 75}), (std::vector<std::string>{"back"}));
  EXPECT_EQ(HitNames({75, 75}), (std::vector<std::string>{"middle", "back"}));

  // A canvas over everything, but without a raycaster: drawn, never hit.
  GameObject* overlay = GameObject::Create("overlay");
  auto* overlayCanvas = overlay->AddComponent<ui::Canvas>();
  // The higher order puts this canvas before the scene's own, so once it has a raycaster "cover"
  // comes first in the list.
  overlayCanvas->SetSortingOrder(10);
  scene.ImageAt("cover", {0, 0, 1000, 2000}, overlay);
  EXPECT_EQ(HitNames({75, 75}), (std::vector<std::string>{"middle", "back"}));
  overlay->AddComponent<ui::GraphicRaycaster>();
  EXPECT_EQ(HitNames({75, 75}), (std::vector<std::string>{"cover", "middle", "back"}));
  auto hits = ui::GraphicRaycaster::RaycastAll({75, 75});
  EXPECT_EQ(hits[0].sortingOrder, 10);
  // The index counts through the merged list: "back" is second within its own canvas but third
  // after "cover", hence 2.
  EXPECT_EQ(hits[2].index, 2);
}

TEST(Raycasts, ACanvasSeenThroughItsWorldCameraHitsAlongItsRaysAndTellsTheFilters) {
  UiScene scene;  // 1000 x 2000
  ui::Image* image = scene.ImageAt("panel", {0, 0, 100, 100});
  auto* filter = image->gameObject()->AddComponent<Filter>();
  GameObject* eye = GameObject::Create("eye");
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  // The orthographic size is half the view's height, so 1000 spans the 2000 pixel high screen.
  camera->SetOrthographicSize(1000);  // one pixel a unit, centred like the overlay
  eye->transform()->SetPosition({500, 1000, -10});
  EXPECT_EQ(HitNames({75, 75}), (std::vector<std::string>{"panel"}));
  EXPECT_EQ(filter->seen, nullptr);  // an overlay canvas has no event camera
  scene.canvas->SetWorldCamera(camera);
  EXPECT_EQ(HitNames({75, 75}), (std::vector<std::string>{"panel"}));
  EXPECT_EQ(filter->seen, camera);
  eye->transform()->SetPosition({400, 1000, -10});  // the view moves left: the panel shows 100 further right
  // With the camera at x 400, screen x 75 looks at world x -25, left of the panel. Screen x 175
  // looks at world x 75, which is on the panel and passes the filter too.
  EXPECT_TRUE(HitNames({75, 75}).empty());
  EXPECT_EQ(HitNames({175, 75}), (std::vector<std::string>{"panel"}));
}

// Records every pointer event its object receives as "<object> <event>".
struct Recorder : engine::Component,
                  ui::IPointerEnterHandler,
                  ui::IPointerExitHandler,
                  ui::IPointerDownHandler,
                  ui::IPointerUpHandler,
                  ui::IPointerClickHandler {
  explicit Recorder(std::vector<std::string>* log, bool handlesDown = true) : log_(log), down_(handlesDown) {}
  void Note(const char* what) { log_->push_back(gameObject()->name() + " " + what); }
  void OnPointerEnter(ui::PointerEventData&) override { Note("enter"); }
  void OnPointerExit(ui::PointerEventData&) override { Note("exit"); }
  void OnPointerDown(ui::PointerEventData&) override { Note("down"); }
  void OnPointerUp(ui::PointerEventData&) override { Note("up"); }
  void OnPointerClick(ui::PointerEventData& d) override {
    Note("click");
    clickedAt = d.position;
  }
  // Borrowed, not owned. Recorders on several objects write to the same list, which is what lets a
  // test check the order of events between objects.
  std::vector<std::string>* log_;
  bool down_;
  Vector2 clickedAt;
};

// The two images lie apart inside the panel, "button" over 100 to 200 and "other" over 300 to 400
// on both axes. The tests press at their centres, (150, 150) and (350, 350), and moving between
// them never leaves the panel's descendants.
class Routing : public testing::Test {
 protected:
  void SetUp() override {
    // panel (handles everything) > button image (a raycast target without handlers)
    panel = scene.Element("panel", {0, 0, 400, 400});
    panel->AddComponent<Recorder>(&log);
    button = scene.ImageAt("button", {100, 100, 100, 100}, panel)->gameObject();
    other = scene.ImageAt("other", {300, 300, 100, 100}, panel)->gameObject();
    scene.engine.Tick();
  }

  UiScene scene;
  std::vector<std::string> log;
  GameObject *panel = nullptr, *button = nullptr, *other = nullptr;
};

// The hit is "button", which handles nothing, so down, up and click climb to the panel. The exit
// comes last because a lifted pointer is over nothing any more.
TEST_F(Routing, PressAndReleaseOverTheSameObjectClicksTheHandlerAboveTheHit) {
  scene.Tap({150, 150});
  EXPECT_EQ(log,
            (std::vector<std::string>{"panel enter", "panel down", "panel up", "panel click", "panel exit"}));
}

TEST_F(Routing, ReleaseOverAnotherObjectOrACancelDoesNotClick) {
  // With its own recorder the button takes down and up before the panel can, while enter and exit
  // still reach both.
  auto* own = button->AddComponent<Recorder>(&log);
  Input::PressPointer(0, {150, 150});
  scene.engine.Tick();
  Input::MovePointer(0, {350, 350});  // over "other": leaves button, stays in panel
  scene.engine.Tick();
  Input::ReleasePointer(0);
  scene.engine.Tick();
  // The up goes to the object that took the press, although the pointer is now over "other". No
  // click follows, since the press and the release were over different objects. The panel exits
  // only at the release, because "other" is its child.
  EXPECT_EQ(log, (std::vector<std::string>{"button enter", "panel enter", "button down", "button exit",
                                           "button up", "panel exit"}));
  (void)own;
  log.clear();
  Input::PressPointer(0, {150, 150});
  scene.engine.Tick();
  Input::CancelPointer(0);
  scene.engine.Tick();
  // The pointer is still over the button here, so only the cancel accounts for the missing click.
  // The pressed object still gets its up, and no handler is left believing it is held down.
  EXPECT_EQ(log, (std::vector<std::string>{"button enter", "panel enter", "button down", "button up",
                                           "button exit", "panel exit"}));
}

// Records the camera each press was seen through.
struct PressCameraProbe : engine::Component, ui::IPointerDownHandler {
  void OnPointerDown(ui::PointerEventData& d) override { seen.push_back(d.pressEventCamera.Get()); }
  std::vector<const engine::Camera*> seen;
};

// The camera maps one unit to one pixel from the screen's centre, so the same point hits the
// button in both taps and only the camera carried by the press differs.
TEST_F(Routing, APressCarriesTheCameraItsCanvasIsSeenThrough) {
  auto* probe = button->AddComponent<PressCameraProbe>();
  scene.Tap({150, 150});  // overlay canvas: no camera
  GameObject* eye = GameObject::Create("eye");
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(1000);  // one pixel a unit, centred like the overlay
  eye->transform()->SetPosition({500, 1000, -10});
  scene.canvas->SetWorldCamera(camera);
  scene.Tap({150, 150});
  EXPECT_EQ(probe->seen, (std::vector<const engine::Camera*>{nullptr, camera}));
}

struct Thrower : engine::Component, ui::IPointerDownHandler {
  void OnPointerDown(ui::PointerEventData&) override { throw std::runtime_error("handler failed"); }
};

// Both components take the same down on the same object. Besides the recorder's own down, the log
// shows that the press survives the exception: up and click still arrive.
TEST_F(Routing, FailingHandlerIsLoggedAndTheOthersStillRun) {
  button->AddComponent<Thrower>();
  button->AddComponent<Recorder>(&log);
  // Has to exist before the tap, since the exception is logged while the tap is being handled.
  engine::ConsoleCapture console(false);
  scene.Tap({150, 150});
  EXPECT_TRUE(console.Contains(engine::LogType::Exception, "handler failed"));
  EXPECT_EQ(log, (std::vector<std::string>{"button enter", "panel enter", "button down", "button up",
                                           "button click", "button exit", "panel exit"}));
}

TEST_F(Routing, EventTriggerRunsTheEntriesOfEachKind) {
  auto* trigger = button->AddComponent<ui::EventTrigger>();
  std::vector<std::string> seen;
  // The entries are added as click, down, click to tell two orders apart: the kind decides when an
  // entry runs, and entries of one kind run in the order they were added.
  trigger->AddEntry(ui::EventTriggerType::PointerClick,
                    [&](ui::BaseEventData&) { seen.push_back("click 1"); });
  trigger->AddEntry(ui::EventTriggerType::PointerDown, [&](ui::BaseEventData&) { seen.push_back("down"); });
  trigger->AddEntry(ui::EventTriggerType::PointerClick,
                    [&](ui::BaseEventData&) { seen.push_back("click 2"); });
  scene.Tap({150, 150});
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "click 1", "click 2"}));
  // The trigger takes down, up and click; the panel above hears only enter and exit.
  EXPECT_EQ(log, (std::vector<std::string>{"panel enter", "panel exit"}));
}

// The second tap lands on "other", where nothing takes the selection, so it is cleared. That ends
// the edit, and the listener gets the text as it stands then. Setting the text alone does not end
// it, as the single entry in the list shows.
TEST_F(Routing, PressingElsewhereEndsTheEditOfTheSelectedField) {
  auto* field = button->AddComponent<ui::InputField>();
  std::vector<std::string> ended;
  field->onEndEdit()->AddListener(ui::MakeAction([&](std::string t) { ended.push_back(t); }));
  scene.Tap({150, 150});
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(scene.eventSystem->currentSelectedGameObject(), button);
  field->SetText("typed");
  scene.Tap({350, 350});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(scene.eventSystem->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(ended, (std::vector<std::string>{"typed"}));
}

// Uses pointer 4 to show that the data is looked up by the pointer's id. The object fetched after
// the press is updated in place by later ticks, so the move is read from it without a new lookup.
TEST_F(Routing, PointerDataFollowsThePointerWhileItIsDown) {
  Input::PressPointer(4, {150, 150});
  scene.engine.Tick();
  auto data = scene.eventSystem->PointerData(4);
  ASSERT_NE(data, nullptr);
  // The two differ when the hit object has no handler: pointerPress is the object that took the
  // down, rawPointerPress the one that was hit.
  EXPECT_EQ(data->pointerPress.Get(), panel);
  EXPECT_EQ(data->rawPointerPress.Get(), button);
  EXPECT_EQ(data->pointerCurrentRaycast.gameObject.Get(), button);
  EXPECT_TRUE(scene.eventSystem->IsPointerOverGameObject(4));
  Input::MovePointer(4, {170, 160});
  scene.engine.Tick();
  // The delta is the movement since the previous tick, (170 - 150, 160 - 150), while the press
  // position stays fixed for the whole press.
  EXPECT_EQ(data->delta, (Vector2{20, 10}));
  EXPECT_EQ(data->pressPosition, (Vector2{150, 150}));
  Input::ReleasePointer(4);
  scene.engine.Tick();
  // The release drops the entry, so a lookup gives null, and asking whether the pointer is over an
  // object gives false for an id with no data.
  EXPECT_EQ(scene.eventSystem->PointerData(4), nullptr);
  EXPECT_FALSE(scene.eventSystem->IsPointerOverGameObject(4));
}

}  // namespace
