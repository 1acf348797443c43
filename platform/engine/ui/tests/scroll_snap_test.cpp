// The page-snapping scroll view over three pages in a 400-pixel viewport:
// the layout one view width apart, positions and pages both ways, the eased
// move with its events on the virtual clock, settling on the nearest page
// after a drag made through the input source, adding and removing pages,
// and the pages shown under a mask area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/scroll_rect.h"
#include "engine/ui/scroll_snap.h"
#include "fixtures/ui_scene.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector3;
using ui::testing::UiScene;

class ScrollSnaps : public testing::Test {
 protected:
  // The view at (100, 100), 400 x 300; pages 300 x 200 (smaller than a slot).
  void SetUp() override {
    view = scene.ImageAt("view", {100, 100, 400, 300})->gameObject();
    content = ui::RectTransform::Of(scene.Element("content", {0, 0, 0, 300}, view));
    for (int i = 0; i < 3; ++i) Page("page" + std::to_string(i));
    scroll = view->AddComponent<ui::ScrollRect>();
    scroll->SetContent(content);
    scroll->SetVertical(false);
    snap = view->AddComponent<ui::ScrollSnap>();
    snap->onSelectionChangeStart()->AddListener(ui::MakeAction([this] { events.push_back("start"); }));
    snap->onSelectionPageChanged()->AddListener(
        ui::MakeAction([this](int p) { events.push_back("changed " + std::to_string(p)); }));
    snap->onSelectionChangeEnd()->AddListener(
        ui::MakeAction([this](int p) { events.push_back("end " + std::to_string(p)); }));
    scene.engine.Tick();  // Start lays the pages out
  }
  GameObject* Page(const std::string& name) {
    return scene.ImageAt(name, {0, 0, 300, 200}, content->gameObject())->gameObject();
  }
  float CenterX(GameObject* page) {
    auto corners = ui::RectTransform::Of(page)->GetWorldCorners();
    return (corners[0].x + corners[2].x) / 2;
  }
  float ContentX() { return content->transform()->localPosition().x; }
  void Frames(int n) { scene.engine.RunFrames(n, 0.05); }

  UiScene scene;
  GameObject* view = nullptr;
  ui::RectTransform* content = nullptr;
  ui::ScrollRect* scroll = nullptr;
  ui::ScrollSnap* snap = nullptr;
  std::vector<std::string> events;
};

TEST_F(ScrollSnaps, PagesLieOneViewApartAndPositionsMapToPages) {
  ASSERT_EQ(snap->pageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(CenterX(snap->ChildObjects()[i]), 300 + 400.0f * i);
  EXPECT_FLOAT_EQ(content->rect().width, 1200);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);

  Vector3 position{7, 8, 9};
  snap->GetPositionForPage(2, position);
  EXPECT_EQ(position, (Vector3{ContentX() - 800, 8, 9}));  // only x is written
  struct Case {
    float offset;
    int page;
  } cases[] = {{0, 0}, {-199, 0}, {-201, 1}, {-400, 1}, {-799, 2}, {-5000, 2}, {300, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(snap->GetPageForPosition({ContentX() + c.offset, 0, 0}), c.page) << c.offset;
  }
}

TEST_F(ScrollSnaps, AnAnimatedChangeStartsChangesPageAndEndsOnArrival) {
  snap->GoToScreen(2);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "changed 2"}));
  EXPECT_TRUE(snap->isPageMoveStarted());
  EXPECT_FALSE(snap->isSettled());
  Frames(1);
  float part = scroll->horizontalNormalizedPosition();
  EXPECT_GT(part, 0);
  EXPECT_LT(part, 1);
  Frames(5);  // 0.3 s > the 0.25 s move
  EXPECT_EQ(events, (std::vector<std::string>{"start", "changed 2", "end 2"}));
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
  EXPECT_TRUE(snap->isSettled());
  EXPECT_FALSE(snap->isPageMoveStarted());

  events.clear();
  snap->NextScreen();  // already the last page
  snap->GoToScreen(3);
  snap->GoToScreen(-1);
  EXPECT_TRUE(events.empty());
  snap->PreviousScreen();
  snap->GoToScreen(1);  // a second change during a move: one start
  Frames(6);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "changed 1", "end 1"}));
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
}

TEST_F(ScrollSnaps, ADragSettlesOnTheNearestPage) {
  struct Case {
    float dragX;
    int page;
    std::vector<std::string> events;
  } cases[] = {
      {-250, 1, {"start", "changed 1", "end 1"}},  // past half a page
      {-150, 1, {"start", "end 1"}},               // not far enough: back to it
      {+250, 0, {"start", "changed 0", "end 0"}},
  };
  for (const auto& c : cases) {
    events.clear();
    Input::PressPointer(0, {300, 250});
    scene.engine.Tick();
    Input::MovePointer(0, {300 + c.dragX / 2, 250});  // the drag begins here
    scene.engine.Tick();
    Input::MovePointer(0, {300 + c.dragX * 1.5f, 250});
    scene.engine.Tick();
    EXPECT_FALSE(snap->isSettled());
    Input::ReleasePointer(0);
    Frames(8);
    EXPECT_EQ(snap->currentPage(), c.page) << c.dragX;
    EXPECT_EQ(events, c.events) << c.dragX;
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), c.page / 2.0f) << c.dragX;
  }
}

TEST_F(ScrollSnaps, AddingAndRemovingPagesReLaysThem) {
  GameObject* extra = scene.ImageAt("extra", {0, 0, 300, 200})->gameObject();
  snap->AddChild(extra, false);
  ASSERT_EQ(snap->pageCount(), 4);
  EXPECT_FLOAT_EQ(CenterX(extra), 300 + 1200);
  EXPECT_FLOAT_EQ(content->rect().width, 1600);

  snap->GoToScreen(2);
  Frames(6);
  GameObject* first = snap->ChildObjects()[0];
  EXPECT_EQ(snap->RemoveChild(0), first);
  EXPECT_EQ(first->transform()->parent(), nullptr);
  EXPECT_EQ(snap->RemoveChild(3), nullptr);
  EXPECT_EQ(snap->RemoveChild(-1), nullptr);
  ASSERT_EQ(snap->pageCount(), 3);
  EXPECT_EQ(snap->currentPage(), 1);  // the page shown stays shown
  EXPECT_EQ(snap->ChildObjects()[1]->name(), "page2");
  EXPECT_FLOAT_EQ(CenterX(snap->ChildObjects()[1]), 300);  // in the view
  EXPECT_FLOAT_EQ(CenterX(extra), 300 + 400);
}

TEST_F(ScrollSnaps, OnlyPagesMeetingTheMaskAreaAreActive) {
  snap->SetMaskArea(ui::RectTransform::Of(view));
  snap->UpdateVisible();
  auto active = [&] {
    std::string out;
    for (GameObject* page : snap->ChildObjects()) out += page->activeSelf() ? '1' : '0';
    return out;
  };
  EXPECT_EQ(active(), "100");
  snap->GoToScreen(1);
  Frames(1);
  EXPECT_EQ(active(), "110");  // passing between the two
  Frames(5);
  EXPECT_EQ(active(), "010");
}

}  // namespace
