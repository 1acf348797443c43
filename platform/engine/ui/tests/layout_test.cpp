// The layout pass: a vertical group with padding, spacing, force-expand and an
// inactive child; alignment without force-expand; a content-size fitter that
// follows its children and a text's preferred size at the canvas step; a
// horizontal row reordered through the rect transform's sibling moves; and
// the immediate rebuild.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/text.h"
#include "fixtures/ui_scene.h"

namespace {

using engine::GameObject;
using engine::Rect;
using ui::RectTransform;
using ui::testing::UiScene;

class Layouts : public testing::Test {
 protected:
  // A 300 x 500 column at the canvas's lower left; padding 10, 20, 30, 40
  // (left, right, top, bottom), spacing 5; three children 80 x 50.
  void SetUp() override {
    column = scene.Element("column", {0, 0, 300, 500});
    group = column->AddComponent<ui::VerticalLayoutGroup>();
    group->SetPadding({10, 20, 30, 40});
    group->SetSpacing(5);
    for (const char* name : {"a", "b", "c"}) children.push_back(scene.Element(name, {0, 0, 80, 50}, column));
    children[0]->AddComponent<ui::LayoutElement>()->SetPreferredHeight(100);
    children[1]->SetActive(false);
  }
  // The child's box in the column, measured from the column's top left:
  // x, y downwards, width, height.
  Rect Box(GameObject* child) {
    auto outer = RectTransform::Of(column)->GetWorldCorners();
    auto inner = RectTransform::Of(child)->GetWorldCorners();
    return {inner[0].x - outer[0].x, outer[1].y - inner[1].y, inner[2].x - inner[0].x,
            inner[1].y - inner[0].y};
  }
  void Rebuild() { ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*RectTransform::Of(column)); }

  UiScene scene;
  GameObject* column = nullptr;
  ui::VerticalLayoutGroup* group = nullptr;
  std::vector<GameObject*> children;
};

TEST_F(Layouts, ForceExpandSharesTheRoomLeftAndInactiveChildrenTakeNone) {
  Rebuild();
  // Inner room 270 x 430; preferred 100 and 50 with one gap of 5 leaves 275,
  // shared out 137.5 each.
  EXPECT_EQ(Box(children[0]), (Rect{10, 30, 270, 237.5f}));
  EXPECT_EQ(Box(children[2]), (Rect{10, 272.5f, 270, 187.5f}));
  EXPECT_EQ(Box(children[1]), (Rect{0, 450, 80, 50})) << "the inactive child stays where it was";
  EXPECT_FLOAT_EQ(ui::LayoutRebuilder::GetPreferredSize(*RectTransform::Of(column), 1),
                  30 + 100 + 5 + 187.5f + 40);
}

TEST_F(Layouts, WithoutForceExpandChildrenKeepPreferredSizesAndFollowTheAlignment) {
  struct Case {
    ui::TextAnchor alignment;
    bool controlWidth;
    Rect first, last;
  };
  // Along y: 155 of 430 used, 275 left; across x: the 270 wide room.
  const Case cases[] = {
      {ui::TextAnchor::UpperLeft, true, {10, 30, 80, 100}, {10, 135, 80, 50}},
      {ui::TextAnchor::MiddleCenter, true, {105, 167.5f, 80, 100}, {105, 272.5f, 80, 50}},
      {ui::TextAnchor::LowerRight, true, {200, 305, 80, 100}, {200, 410, 80, 50}},
      {ui::TextAnchor::UpperRight, false, {200, 30, 80, 100}, {200, 135, 80, 50}},
  };
  group->SetChildForceExpandWidth(false);
  group->SetChildForceExpandHeight(false);
  for (const Case& c : cases) {
    group->SetChildAlignment(c.alignment);
    group->SetChildControlWidth(c.controlWidth);
    Rebuild();
    EXPECT_EQ(Box(children[0]), c.first) << static_cast<int>(c.alignment);
    EXPECT_EQ(Box(children[2]), c.last) << static_cast<int>(c.alignment);
  }
}

TEST_F(Layouts, AFitterFollowsItsChildrenAtTheCanvasStep) {
  group->SetChildForceExpandHeight(false);
  auto* fitter = column->AddComponent<ui::ContentSizeFitter>();
  fitter->SetVerticalFit(ui::ContentSizeFitter::FitMode::PreferredSize);
  auto* label = children[2]->AddComponent<ui::Text>();
  label->SetFontSize(20);
  label->SetText("one line");
  scene.engine.Tick();
  RectTransform* rect = RectTransform::Of(column);
  EXPECT_FLOAT_EQ(rect->rect().height, 30 + 100 + 5 + 20 + 40);  // the text's line counts, not its rect
  children[1]->SetActive(true);                                  // 50 more and one more gap
  EXPECT_FLOAT_EQ(rect->rect().height, 195) << "nothing moves before the canvas step";
  scene.engine.Tick();
  EXPECT_FLOAT_EQ(rect->rect().height, 250);
  label->SetText("two\nlines");
  children[0]->GetComponent<ui::LayoutElement>()->SetPreferredHeight(-1);  // unset: its rect's 100 counts
  scene.engine.Tick();
  EXPECT_FLOAT_EQ(rect->rect().height, 30 + 100 + 5 + 50 + 5 + 40 + 40);
  EXPECT_EQ(Box(children[2]), (Rect{10, 190, 270, 40}));
  fitter->SetVerticalFit(ui::ContentSizeFitter::FitMode::Unconstrained);
  children[1]->SetActive(false);
  scene.engine.Tick();
  EXPECT_FLOAT_EQ(rect->rect().height, 270) << "an unconstrained fitter leaves the size alone";
}

TEST_F(Layouts, ARowFollowsSiblingMovesMadeThroughTheRectTransform) {
  GameObject* row = scene.Element("row", {0, 600, 400, 60});
  auto* h = row->AddComponent<ui::HorizontalLayoutGroup>();
  h->SetChildForceExpandWidth(false);
  h->SetSpacing(10);
  std::vector<GameObject*> cells;
  for (const char* name : {"x", "y", "z"})
    cells.push_back(scene.Element(name, {0, 0, 30 + 10.0f * cells.size(), 20}, row));
  scene.engine.Tick();
  auto left = [&](GameObject* cell) {
    return RectTransform::Of(cell)->GetWorldCorners()[0].x - RectTransform::Of(row)->GetWorldCorners()[0].x;
  };
  EXPECT_FLOAT_EQ(left(cells[1]), 40);
  EXPECT_FLOAT_EQ(RectTransform::Of(cells[1])->rect().height, 60) << "force-expanded across the row";
  RectTransform::Of(cells[2])->SetAsFirstSibling();
  RectTransform::Of(cells[0])->SetAsLastSibling();
  scene.engine.Tick();
  EXPECT_FLOAT_EQ(left(cells[2]), 0);
  EXPECT_FLOAT_EQ(left(cells[1]), 60);
  EXPECT_FLOAT_EQ(left(cells[0]), 110);
  EXPECT_FLOAT_EQ(ui::LayoutRebuilder::GetPreferredSize(*RectTransform::Of(row), 0), 30 + 40 + 50 + 20);
}

TEST_F(Layouts, AReplacedPassRunsInsteadOfTheBuiltInOne) {
  int calls = 0;
  ui::LayoutRebuilder::SetRebuild([&](RectTransform&) { ++calls; });
  children[0]->GetComponent<ui::LayoutElement>()->SetPreferredHeight(10);
  scene.engine.Tick();
  Rebuild();
  ui::LayoutRebuilder::SetRebuild(nullptr);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Box(children[0]), (Rect{0, 450, 80, 50})) << "the built-in pass did not run";
  Rebuild();
  EXPECT_EQ(Box(children[0]).width, 270);
}

}  // namespace
