// The recycling scroll-view adapter on the UI stand-in: the visible range in
// both orientations, recycling (a bounded set of rows), the row positions,
// insert and remove, the scroll helpers and a smooth scroll on game time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/scroll_rect.h"
#include "fixtures/ui_scene.h"

namespace ui {
namespace {

using engine::GameObject;

// Rows that record each fill as "index".
class Rows : public ListAdapter<ItemViewsHolder> {
 public:
  // Indexes in the order they were filled. The list grows until a test clears it, so each check
  // clears it first to see only the fills of one call.
  std::vector<int> filled;
  int made = 0;

 protected:
  std::unique_ptr<ItemViewsHolder> CreateHolder(int) override {
    auto h = std::make_unique<ItemViewsHolder>();
    GameObject* root = engine::Instantiate(Parameters.itemPrefab.Get(), Parameters.content->transform());
    // Make leaves the template row inactive, so the copy is switched on here.
    root->SetActive(true);
    h->SetRoot(root);
    // Counts creations only. A reused row adds to filled but not to this, which is how the test
    // tells the two apart.
    ++made;
    return h;
  }
  void UpdateHolder(ItemViewsHolder& h) override { filled.push_back(h.itemIndex); }
};

class RecyclingListTest : public ::testing::Test {
 protected:
  // The view measures 300 along the scroll axis and 400 across it, and rows are 100 square, so
  // three rows fit exactly when there is no spacing. Callers set the item count and then start the
  // list by Init or a first Tick.
  Rows* Make(ListOrientation orientation, float spacing = 0) {
    bool vertical = orientation == ListOrientation::Vertical;
    GameObject* view = scene.Element("List", {0, 0, vertical ? 400.0f : 300.0f, vertical ? 300.0f : 400.0f});
    view->AddComponent<ScrollRect>();
    GameObject* content = scene.Element("Content", {0, 0, 10, 10}, view);
    // The template sits under the view, not the content, and is hidden so that it does not show as
    // a row itself.
    GameObject* row = scene.Element("Row", {0, 0, 100, 100}, view);
    row->SetActive(false);
    auto* rows = view->AddComponent<Rows>();
    rows->Parameters.content = RectTransform::Of(content);
    rows->Parameters.itemPrefab = row;
    rows->Parameters.orientation = orientation;
    rows->Parameters.spacing = spacing;
    return rows;
  }
  std::vector<int> Visible(const Rows& rows) const {
    std::vector<int> out;
    for (int i = 0; i < rows.GetItemsCount(); ++i) {
      if (rows.GetItemViewsHolderIfVisible(i) != nullptr) out.push_back(i);
    }
    return out;
  }

  testing::UiScene scene{1000, 2000};
};

TEST_F(RecyclingListTest, TheVisibleRangeFollowsThePositionInBothOrientations) {
  struct Case {
    ListOrientation orientation;
    float spacing;
    float offset;
    std::vector<int> visible;
  };
  // A row that only touches an edge is not visible. With spacing 20 rows start every 120: at
  // offset 90 the view covers 90 to 390, so row 0 (0 to 100) still shows; at 100 it is gone, while
  // row 3 (360 to 460) shows in both.
  const Case cases[] = {
      {ListOrientation::Vertical, 0, 0, {0, 1, 2}},       {ListOrientation::Vertical, 0, 50, {0, 1, 2, 3}},
      {ListOrientation::Vertical, 0, 700, {7, 8, 9}},     {ListOrientation::Horizontal, 0, 150, {1, 2, 3, 4}},
      {ListOrientation::Vertical, 20, 90, {0, 1, 2, 3}}, {ListOrientation::Vertical, 20, 100, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Rows* rows = Make(c.orientation, c.spacing);
    rows->ResetItems(10);
    rows->Init();
    rows->SetNormalizedPosition(c.orientation == ListOrientation::Vertical ? 1 : 0);
    // The distance the content can travel: 1000 - 300 = 700 without spacing, 1180 - 300 = 880 with
    // 20.
    float hidden = rows->ContentSize() - rows->ViewportSize();
    float normalized = c.offset / hidden;
    // Vertical positions run from 1 at the top down to 0 at the end, so the fraction is flipped.
    rows->SetNormalizedPosition(c.orientation == ListOrientation::Vertical ? 1 - normalized : normalized);
    EXPECT_NEAR(rows->ScrollOffset(), c.offset, 0.01f);
    EXPECT_EQ(Visible(*rows), c.visible) << "offset " << c.offset << " spacing " << c.spacing;
    engine::DestroyImmediate(rows->gameObject());
  }
}

TEST_F(RecyclingListTest, RowsAreRecycledPlacedAndRefilled) {
  Rows* rows = Make(ListOrientation::Vertical, 10);
  rows->ResetItems(1000);
  scene.engine.Tick();  // Start lays out
  EXPECT_FLOAT_EQ(rows->ContentSize(), 1000 * 100 + 999 * 10);
  // Seven rows are 770 units, more than the view's 300, so no row stays visible from one stop to
  // the next.
  for (int i = 0; i < 1000; i += 7) rows->ScrollTo(i);
  // Rows start every 110, so at most four can meet the 300-unit view; the bound leaves room for
  // one spare.
  EXPECT_LE(rows->made, 5);
  rows->ScrollTo(500);
  ItemViewsHolder* h = rows->GetItemViewsHolderIfVisible(500);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->rectTransform()->anchoredPosition(), (engine::Vector2{0, -500 * 110.0f}));
  EXPECT_EQ(h->rectTransform()->rect().height, 100);

  rows->filled.clear();
  rows->InsertItems(501, 3);  // rows from 501 show other data now
  // Row 500 is also in view but lies before the insertion, so it is not filled again.
  EXPECT_EQ(rows->filled, (std::vector<int>{501, 502}));
  rows->filled.clear();
  // Leaves 3 of 1003 items, 320 units long, so the old offset of 55000 no longer exists.
  rows->RemoveItems(0, 1000);
  EXPECT_EQ(Visible(*rows), (std::vector<int>{0, 1, 2}));  // back at the top of what is left
  EXPECT_EQ(rows->GetItemsCount(), 3);
  rows->filled.clear();
  rows->Refresh();
  EXPECT_EQ(rows->filled, (std::vector<int>{0, 1, 2}));
  EXPECT_THROW(rows->InsertItems(5, 1), std::out_of_range);
  // Index 2 is valid, but two items from there run past the count of 3.
  EXPECT_THROW(rows->RemoveItems(2, 2), std::out_of_range);
}

TEST_F(RecyclingListTest, BringToViewAndSmoothScroll) {
  Rows* rows = Make(ListOrientation::Vertical);
  rows->ResetItems(50);
  rows->Init();
  // Row 5 spans 500 to 600, so the offset becomes 600 - 300.
  rows->BringToView(5);  // below: its end at the view's end
  EXPECT_FLOAT_EQ(rows->ScrollOffset(), 300);
  rows->BringToView(4);  // already whole: no move
  EXPECT_FLOAT_EQ(rows->ScrollOffset(), 300);
  rows->BringToView(1);  // above: its start at the view's start
  EXPECT_FLOAT_EQ(rows->ScrollOffset(), 100);

  bool done = false;
  rows->SmoothScrollTo(40, 1.0f, [&done] { done = true; });
  EXPECT_TRUE(rows->isSmoothScrolling());
  scene.engine.RunFor(0.5);
  // Halfway through, only strict bounds are checked, so the test does not depend on the easing
  // curve.
  EXPECT_GT(rows->ScrollOffset(), 100);
  EXPECT_LT(rows->ScrollOffset(), 4000);
  EXPECT_FALSE(done);
  // Brings the total to 1.1 s, past the 1 s duration. The target 40 * 100 is below the largest
  // offset, 4700, so it is reached unclamped.
  scene.engine.RunFor(0.6);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(rows->ScrollOffset(), 4000);
  EXPECT_EQ(Visible(*rows), (std::vector<int>{40, 41, 42}));
}

}  // namespace
}  // namespace ui
