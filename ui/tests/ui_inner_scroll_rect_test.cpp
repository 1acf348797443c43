// InnerScrollRect as a vertical-only list inside a horizontal page view on a
// 1000 x 2000 screen, dragged through the engine's input source: a short
// sideways drag stays undecided and moves nothing, a longer one goes to the
// page view for the rest of the drag, a mostly vertical one scrolls the list;
// without a begin-drag handler above it, it drags exactly as a scroll view.
#include "ui/inner_scroll_rect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/ui/scroll_snap.h"
#include "kit_fixture.h"

namespace ZuFramework::UIKit {
namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector2;
using Target = InnerScrollRect::DragTarget;

class InnerScrollRectTest : public testing::KitTest {
 protected:
  // Pages of 1000 x 2000; on the first, a list view of 1000 x 1000 at (0, 500)
  // whose content is 3000 high.
  void BuildPager() {
    GameObject* pager = scene->ImageAt("pager", {0, 0, 1000, 2000})->gameObject();
    pages = ui::RectTransform::Of(scene->Element("pages", {0, 0, 0, 2000}, pager));
    GameObject* first = scene->ImageAt("page0", {0, 0, 1000, 2000}, pages->gameObject())->gameObject();
    scene->ImageAt("page1", {0, 0, 1000, 2000}, pages->gameObject());
    auto* scroll = pager->AddComponent<ui::ScrollRect>();
    scroll->SetContent(pages);
    scroll->SetVertical(false);
    snap = pager->AddComponent<ui::ScrollSnap>();
    inner = List(first);
    Tick();
  }
  template <class View = InnerScrollRect>
  View* List(GameObject* parent) {
    GameObject* view = scene->ImageAt("list", {0, 500, 1000, 1000}, parent)->gameObject();
    listContent = ui::RectTransform::Of(scene->ImageAt("items", {0, -2000, 1000, 3000}, view)->gameObject());
    auto* list = view->AddComponent<View>();
    list->SetContent(listContent);
    list->SetHorizontal(false);
    return list;
  }
  float PagesX() const { return pages->anchoredPosition().x; }
  float ListY() const { return listContent->anchoredPosition().y; }
  void Press(Vector2 at) {
    Input::PressPointer(0, at);
    Tick();
  }
  void MoveTo(Vector2 to) {
    Input::MovePointer(0, to);
    Tick();
  }
  void Release() {
    Input::ReleasePointer(0);
    Tick();
  }

  ui::RectTransform* pages = nullptr;
  ui::RectTransform* listContent = nullptr;
  ui::ScrollSnap* snap = nullptr;
  InnerScrollRect* inner = nullptr;
};

TEST_F(InnerScrollRectTest, ShortSidewaysDragStaysUncertainThenThePageViewTakesTheRest) {
  BuildPager();
  const float pagesX = PagesX(), listY = ListY();
  Press({900, 1000});
  MoveTo({885, 1000});
  MoveTo({870, 1000});  // 3 % of the width sideways
  EXPECT_EQ(inner->dragTarget(), Target::Uncertain);
  EXPECT_FLOAT_EQ(PagesX(), pagesX);
  EXPECT_FLOAT_EQ(ListY(), listY);
  EXPECT_FALSE(snap->isPageMoveStarted());

  MoveTo({840, 1000});  // past 5 %: the page view begins, from the kept begin
  EXPECT_EQ(inner->dragTarget(), Target::Parent);
  EXPECT_TRUE(snap->isPageMoveStarted());
  const float afterDecision = PagesX();
  MoveTo({100, 1010});  // the rest of the drag moves the pages, never the list
  EXPECT_LT(PagesX(), afterDecision);
  EXPECT_FLOAT_EQ(ListY(), listY);
  Release();
  EXPECT_EQ(inner->dragTarget(), Target::Self);
  scene->engine.RunFrames(40, 0.05);
  EXPECT_EQ(snap->currentPage(), 1);
  EXPECT_FLOAT_EQ(ListY(), listY);
}

TEST_F(InnerScrollRectTest, MostlyVerticalDragScrollsTheListAndNotThePages) {
  BuildPager();
  const float pagesX = PagesX(), listY = ListY();
  Press({500, 1000});
  MoveTo({510, 1100});
  MoveTo({530, 1400});
  EXPECT_EQ(inner->dragTarget(), Target::Self);
  EXPECT_FLOAT_EQ(ListY(), listY + 300);  // from where the drag began
  Release();
  scene->engine.RunFrames(10, 0.05);
  EXPECT_FLOAT_EQ(PagesX(), pagesX);
  EXPECT_FALSE(snap->isPageMoveStarted());
  EXPECT_EQ(snap->currentPage(), 0);
}

// The same drags on a scroll view and on an InnerScrollRect with nothing
// draggable above it move their contents the same way.
TEST_F(InnerScrollRectTest, WithoutABeginDragHandlerAboveItIsAScrollView) {
  struct Drag {
    const char* name;
    std::vector<Vector2> path;
  };
  const std::vector<Drag> drags = {
      {"sideways", {{500, 1000}, {540, 1000}, {700, 1010}}},
      {"up", {{500, 1000}, {500, 1100}, {480, 1300}}},
      {"diagonal", {{500, 1000}, {560, 1060}, {900, 1500}}},
  };
  for (const Drag& drag : drags) {
    std::vector<float> positions[2];
    for (int kind = 0; kind < 2; ++kind) {
      GameObject* holder = scene->Element("holder", {0, 0, 1000, 2000});
      ui::ScrollRect* view = kind == 0 ? List<ui::ScrollRect>(holder) : List<InnerScrollRect>(holder);
      Tick();
      Press(drag.path[0]);
      for (std::size_t i = 1; i < drag.path.size(); ++i) {
        MoveTo(drag.path[i]);
        positions[kind].push_back(ListY());
      }
      Release();
      positions[kind].push_back(ListY());
      if (kind == 1) EXPECT_EQ(static_cast<InnerScrollRect*>(view)->dragTarget(), Target::Self) << drag.name;
      engine::DestroyImmediate(holder);
    }
    EXPECT_EQ(positions[0], positions[1]) << drag.name;
  }
}

}  // namespace
}  // namespace ZuFramework::UIKit
