// The list adapter from Lua on the UI stand-in: rows filled only when visible,
// a bounded set of row objects while scrolling through 1,000 rows, inserts and
// removals keeping the data and filling the rows that change, an empty list;
// and the UI helpers' canvas, raycaster and alpha rules.
#include <gtest/gtest.h>

#include <string>

#include "behaviour_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "script/lua_list_adapter.h"
#include "script/ui_utils.h"

namespace ZuFramework {
namespace {

using engine::GameObject;

// Script and C++ look at the same adapter. The Lua function Fill notes each index it is given and
// renames the row object after it, so Filled tells which rows were filled and Shown tells which
// row each visible object stands for.
class LuaListAdapterTest : public testing::BehaviourTest {
 protected:
  // A vertical list 400 x 300 with rows 100 high: three rows in view.
  void SetUp() override {
    BehaviourTest::SetUp();
    GameObject* view = scene->Element("List", {0, 0, 400, 300});
    scroll = view->AddComponent<ui::ScrollRect>();
    GameObject* content = scene->Element("Content", {0, 0, 400, 300}, view);
    GameObject* row = scene->Element("Row", {0, 0, 400, 100}, view);
    // The template lies in the view itself, so it is switched off to keep it from showing beside
    // the rows made from it.
    row->SetActive(false);
    list = view->AddComponent<LuaListAdapter>();
    list->Parameters.content = ui::RectTransform::Of(content);
    list->Parameters.itemPrefab = row;
    engine.Tick();  // Start: the adapter lays itself out
    ASSERT_TRUE(list->IsInitialized());
    // Run returns the script's error text, so an empty string means that the script ran to its
    // end.
    ASSERT_EQ(Run(R"(
      List = Engine.GameObject.Find("List"):GetComponent("LuaListAdapter")
      Filled = {}
      function Fill(row, index)
        Filled[#Filled + 1] = index
        row.name = "Row " .. index
      end
      function TakeFilled()
        local t = table.concat(Filled, " ")
        Filled = {}
        return t
      end
    )"),
              "");
  }
  // Reading also empties the record, so each call reports only the fills since the last one. Tests
  // call it without using the result to discard the fills of the first binding.
  std::string Filled() {
    EXPECT_EQ(Run("FilledText = TakeFilled()"), "");
    return Global<std::string>("FilledText");
  }
  // Covers all the data as the script sees it, including rows that are out of view.
  std::string DataText() {
    EXPECT_EQ(Run("DataText = table.concat(List.Data.List, ' ')"), "");
    return Global<std::string>("DataText");
  }
  // The names of the visible rows, top to bottom.
  std::string Shown() {
    // Asks for every index in turn and passes over those without a visible row. The name dates
    // from the row's last fill, so a row that changed its index without a refill would show up
    // with its old number.
    std::string out;
    for (int i = 0; i < list->GetItemsCount(); ++i) {
      if (auto* h = list->GetItemViewsHolderIfVisible(i)) out += (out.empty() ? "" : ",") + h->root()->name();
    }
    return out;
  }

  ui::ScrollRect* scroll = nullptr;
  LuaListAdapter* list = nullptr;
};

TEST_F(LuaListAdapterTest, BindDataSourceFillsOnlyTheVisibleRows) {
  // A count of 5 makes the data 0 to 4, and a view 300 high over rows of 100 fills three of them.
  ASSERT_EQ(Run("List:BindDataSource(5, Fill)"), "");
  EXPECT_EQ(Filled(), "0 1 2");
  EXPECT_EQ(DataText(), "0 1 2 3 4");
  EXPECT_EQ(Shown(), "Row 0,Row 1,Row 2");
  // 1 is the top and 0 the bottom. Five rows are 500 high, so the view starts at 500 - 300 = 200,
  // which is row 2. That row was already in view and is not filled again; only 3 and 4 are.
  ASSERT_EQ(Run("List:SetNormalizedPosition(0)"), "");  // the bottom
  EXPECT_EQ(Filled(), "3 4");
  EXPECT_EQ(Shown(), "Row 2,Row 3,Row 4");
  EXPECT_EQ(list->createdHoldersCount(), 3);  // rows 0 and 1 were reused
  engine.Tick();
  EXPECT_EQ(Filled(), "");  // nothing moved: nothing filled again
}

TEST_F(LuaListAdapterTest, ScrollingThroughAThousandRowsReusesABoundedSetOfRows) {
  ASSERT_EQ(Run("List:BindDataSource(1000, Fill)"), "");
  Filled();
  for (int step = 1; step <= 200; ++step) {
    // 1,000 rows are 100,000 high, which leaves 99,700 to scroll and 498.5 for each step. That is
    // more than the height of the view, so no row in full view carries over from one step to the
    // next.
    scroll->SetVerticalNormalizedPosition(1.0f - step / 200.0f);
    engine.Tick();
  }
  // At an offset between two rows the view cuts through four: 498.5 to 798.5 touches rows 4 to 7.
  // A higher count would mean that rows are created instead of reused.
  EXPECT_LE(list->createdHoldersCount(), 4);
  EXPECT_EQ(Shown(), "Row 997,Row 998,Row 999");
  // Counts the objects under the content as well, so row objects left behind there would be
  // noticed.
  EXPECT_LE(static_cast<int>(list->Parameters.content->gameObject()->transform()->childCount()), 4);
  // ScrollTo puts the row at the top of the view, while BringToView below moves only as far as
  // needed, which leaves row 504 at the bottom.
  ASSERT_EQ(Run("List:ScrollTo(500)"), "");
  EXPECT_EQ(Shown(), "Row 500,Row 501,Row 502");
  ASSERT_EQ(Run("List:BringToView(504)"), "");
  EXPECT_EQ(Shown(), "Row 502,Row 503,Row 504");
  ASSERT_EQ(Run("Arrived = false List:SmoothScrollTo(0, 0.5, function() Arrived = true end)"), "");
  EXPECT_FALSE(Global<bool>("Arrived"));
  // Runs past the 0.5 seconds of the scroll, so the arrival function must have been called by
  // then.
  engine.RunFor(0.6);
  EXPECT_TRUE(Global<bool>("Arrived"));
  EXPECT_EQ(Shown(), "Row 0,Row 1,Row 2");
  EXPECT_LE(list->createdHoldersCount(), 4);
  EXPECT_NE(Run("List:ScrollTo(1000)"), "");  // outside the rows: an error to the script
}

TEST_F(LuaListAdapterTest, InsertsAndRemovalsKeepTheDataAndFillTheRowsThatChange) {
  ASSERT_EQ(Run("List:BindDataSource(20, Fill)"), "");
  Filled();
  // The view now holds 0, 100 and 101. Row 0 is unchanged, so only 1 and 2 are filled again.
  ASSERT_EQ(Run("List:AddItemsAt(1, {100, 101})"), "");
  EXPECT_EQ(DataText(), "0 100 101 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19");
  EXPECT_EQ(Filled(), "1 2");
  EXPECT_EQ(list->GetItemsCount(), 22);
  // Removing from the top moves other data into all three visible rows, so each of them is filled.
  ASSERT_EQ(Run("List:RemoveItemsFrom(0, 2)"), "");
  EXPECT_EQ(DataText(), "101 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19");
  EXPECT_EQ(Filled(), "0 1 2");
  // 5 + 20 goes beyond the 20 rows. The call is refused as a whole instead of being cut down to
  // the 15 rows that follow index 5.
  EXPECT_NE(Run("List:RemoveItemsFrom(5, 20)"), "");  // outside the list: an error, nothing changes
  EXPECT_EQ(list->GetItemsCount(), 20);

  // At the bottom, a removal pulls the view back inside the content.
  list->SetNormalizedPosition(0);
  Filled();
  // The view stood at 2,000 - 300 = 1,700. Four rows are only 400 high, so the furthest possible
  // offset is 100 and rows 1 to 3 come into view.
  ASSERT_EQ(Run("List:RemoveItemsFrom(1, 16)"), "");
  EXPECT_EQ(DataText(), "101 17 18 19");
  EXPECT_EQ(Shown(), "Row 1,Row 2,Row 3");
  EXPECT_FLOAT_EQ(list->GetNormalizedPosition(), 0);
}

TEST_F(LuaListAdapterTest, CountZeroEmptiesTheListAndKeepsTheFunction) {
  ASSERT_EQ(Run("List:BindDataSource(4, Fill)"), "");
  Filled();
  ASSERT_EQ(Run(R"(
    Other = {}
    List:BindDataSource(0, function(row, index) Other[#Other + 1] = index end)
  )"),
            "");
  EXPECT_EQ(list->GetItemsCount(), 0);
  EXPECT_EQ(list->visibleItemsCount(), 0);
  EXPECT_EQ(DataText(), "");
  // The function bound together with the count of 0 is the one that fills the new row, so it was
  // stored although there was nothing to fill at the time. The earlier Fill is no longer called.
  ASSERT_EQ(Run("List:AddItemsAt(0, {9}) assert(#Other == 1 and Other[1] == 0)"), "");
  EXPECT_EQ(Filled(), "");
  EXPECT_EQ(DataText(), "9");

  // RetrieveDataAndUpdate appends rows of 0 after half a second of game time.
  list->RetrieveDataAndUpdate(2);
  EXPECT_EQ(list->GetItemsCount(), 1);
  engine.RunFor(0.6);
  EXPECT_EQ(DataText(), "9 0 0");
}

class UIUtilsTest : public testing::BehaviourTest {};

TEST_F(UIUtilsTest, OverrideSortingKeepsOneCanvasAndResetRemovesBoth) {
  GameObject* badge = scene->Element("Badge", {0, 0, 10, 10});
  // The second call has to change the canvas made by the first instead of adding another, and a
  // nil object has to pass without an error.
  ASSERT_EQ(Run(R"(
    local U = ZuFramework.UIUtils
    local badge = Engine.GameObject.Find("Badge")
    U.SetOverrideSorting(badge, true, 20, "Top")
    U.SetOverrideSorting(badge, true, 30, "Top")
    U.SetOverrideSorting(nil, true, 1, "Top")
    assert(U.New() ~= nil)
  )"),
            "");
  EXPECT_EQ(badge->GetComponents<ui::Canvas>().size(), 1u);
  EXPECT_EQ(badge->GetComponents<ui::GraphicRaycaster>().size(), 1u);
  auto* canvas = badge->GetComponent<ui::Canvas>();
  EXPECT_EQ(canvas->sortingOrder(), 30);
  EXPECT_EQ(canvas->sortingLayerName(), "Top");
  EXPECT_TRUE(canvas->overrideSorting());
  ASSERT_EQ(Run("ZuFramework.UIUtils.ResetOverrideSorting(Engine.GameObject.Find('Badge'))"), "");
  // No frame has run since the reset, so both components must be gone at once and not only at the
  // end of a frame.
  EXPECT_EQ(badge->GetComponent<ui::Canvas>(), nullptr);
  EXPECT_EQ(badge->GetComponent<ui::GraphicRaycaster>(), nullptr);

  // Without the flag no raycaster is added.
  UIUtils::SetOverrideSorting(badge, false, 5, "Default");
  EXPECT_EQ(badge->GetComponent<ui::GraphicRaycaster>(), nullptr);
  EXPECT_NE(badge->GetComponent<ui::Canvas>(), nullptr);
}

TEST_F(UIUtilsTest, SetGraphicAlphaKeepsTheColourAndIgnoresADestroyedGraphic) {
  ui::Image* icon = scene->ImageAt("Icon", {0, 0, 10, 10});
  icon->SetColor({0.2f, 0.4f, 0.6f, 1});
  ASSERT_EQ(Run(R"(
    Icon = Engine.GameObject.Find("Icon"):GetComponent("Image")
    ZuFramework.UIUtils.SetGraphicAlpha(Icon, 0.25)
  )"),
            "");
  EXPECT_EQ(icon->color(), (engine::Color{0.2f, 0.4f, 0.6f, 0.25f}));
  engine::DestroyImmediate(icon->gameObject());
  // The Lua global still refers to the destroyed image; the call has to ignore it rather than
  // raise an error.
  EXPECT_EQ(Run("ZuFramework.UIUtils.SetGraphicAlpha(Icon, 1)"), "");
  UIUtils::SetGraphicAlpha(nullptr, 1);
  UIUtils::ForceRebuildLayoutImmediate(nullptr);
}

}  // namespace
}  // namespace ZuFramework
