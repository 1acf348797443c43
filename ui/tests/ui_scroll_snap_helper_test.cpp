// ScrollSnapHelper over a page-snapping scroll view of three pages, driven
// from real Lua on the virtual clock: the page changes with and without the
// move, the transition and page calls after a drag settles, the error line
// of a foreign object, adding and removing pages, and the functions it owns.
#include "ui/scroll_snap_helper.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/console.h"
#include "engine/input.h"
#include "kit_fixture.h"

namespace ZuFramework::UIKit {
namespace {

using engine::GameObject;
using engine::Input;

class ScrollSnapHelperTest : public testing::KitTest {
 protected:
  // A 400 x 300 view at (100, 100); pages 400 x 300, one per slot.
  void SetUp() override {
    KitTest::SetUp();
    view = scene->ImageAt("view", {100, 100, 400, 300})->gameObject();
    content = ui::RectTransform::Of(scene->Element("content", {0, 0, 0, 300}, view));
    for (int i = 0; i < 3; ++i) Page("page" + std::to_string(i), content->gameObject());
    scroll = view->AddComponent<ui::ScrollRect>();
    scroll->SetContent(content);
    scroll->SetVertical(false);
    snap = view->AddComponent<ui::ScrollSnap>();
    // The helper's references are set before it wakes, as a scene sets them.
    GameObject* holder = GameObject::Create("pager");
    holder->SetActive(false);
    helper = holder->AddComponent<Game::ScrollSnapHelper>();
    helper->_scrollSnap = snap;
    helper->_scrollRect = scroll;
    holder->SetActive(true);
    Tick();
    Expose("pager", helper);
    ASSERT_EQ(Run(R"(
      calls = {}
      function logged() local s = table.concat(calls, " "); calls = {}; return s end
      pager:RegOnTransitionChanged(function(started) table.insert(calls, tostring(started)) end)
      pager:RegOnPageChanged(function(page) table.insert(calls, "page" .. page) end)
    )"),
              "");
  }
  GameObject* Page(const std::string& name, GameObject* parent = nullptr) {
    return scene->ImageAt(name, {0, 0, 400, 300}, parent)->gameObject();
  }
  // The page names in order, each with the x of its left edge on the screen.
  std::string Layout() {
    std::string out;
    for (GameObject* page : snap->ChildObjects()) {
      out += page->name() + "@" +
             std::to_string(static_cast<int>(ui::RectTransform::Of(page)->GetWorldCorners()[0].x)) + " ";
    }
    return out;
  }
  void Frames(int n) { scene->engine.RunFrames(n, 0.05); }

  GameObject* view = nullptr;
  ui::RectTransform* content = nullptr;
  ui::ScrollRect* scroll = nullptr;
  ui::ScrollSnap* snap = nullptr;
  Game::ScrollSnapHelper* helper = nullptr;
};

TEST_F(ScrollSnapHelperTest, PageChangesWithAndWithoutTheMove) {
  EXPECT_EQ(Eval("pager:GetPageCount()"), "3");
  EXPECT_EQ(Run("pager:ChangePage(0, function() table.insert(calls, 'already') end)"), "");
  EXPECT_EQ(Eval("logged()"), "already");  // the current page: only the callback
  EXPECT_EQ(Run("pager:ChangePage(0)"), "");
  EXPECT_EQ(Eval("logged()"), "");

  content->transform()->SetLocalPosition(content->transform()->localPosition() + engine::Vector3{-120, 0, 0});
  EXPECT_EQ(Run("pager:ForceChangePage(0)"), "");  // moves back anyway
  EXPECT_EQ(Eval("tostring(pager.IsPageMoveStarted) .. ' ' .. tostring(pager:IsSettled())"), "true false");
  Frames(6);
  EXPECT_EQ(Eval("logged()"), "true false");
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);

  EXPECT_EQ(Run("pager:ChangePage(2, function() table.insert(calls, 'not called') end)"), "");
  Frames(6);
  EXPECT_EQ(Eval("logged()"), "true page2 false");
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);

  content->transform()->SetLocalPosition(content->transform()->localPosition() + engine::Vector3{50, 0, 0});
  float displaced = scroll->horizontalNormalizedPosition();
  EXPECT_EQ(Run("pager:ChangePageDirectly(2)"), "");  // the current page: nothing
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), displaced);
  EXPECT_EQ(Run("pager:ChangePageDirectly(1)"), "");
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
  EXPECT_EQ(Eval("pager:GetCurrentPage()"), "1");
  EXPECT_EQ(Eval("logged()"), "");  // a jump calls nothing
  EXPECT_TRUE(helper->IsSettled());
}

TEST_F(ScrollSnapHelperTest, PositionsAndPagesBothWays) {
  float x0 = helper->GetPositionForPage(0).x;
  EXPECT_EQ(Eval("pager:GetPositionForPage(2).x - pager:GetPositionForPage(0).x"), "-800");
  EXPECT_EQ(Eval("pager:GetPositionForPage(1).y"), "0");
  EXPECT_EQ(helper->GetPageForPosition({x0 - 390, 0, 0}), 1);
  EXPECT_EQ(Eval("pager:GetPageForPosition(pager:GetPositionForPage(2))"), "2");
  EXPECT_EQ(Eval("#pager:GetChildObjects() .. pager:GetChildObjects()[3].name"), "3page2");
}

TEST_F(ScrollSnapHelperTest, ADragSettlesThenReportsTheTransitionAndThePage) {
  Input::PressPointer(0, {300, 250});
  Tick();
  Input::MovePointer(0, {200, 250});
  Tick();
  Input::MovePointer(0, {-50, 250});  // the content 250 px to the left: past half a page
  Tick();
  EXPECT_EQ(Eval("logged()"), "true");
  Input::ReleasePointer(0);
  Frames(8);
  EXPECT_EQ(Eval("logged()"), "page1 false");
  EXPECT_EQ(helper->GetCurrentPage(), 1);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
}

TEST_F(ScrollSnapHelperTest, MoveChildToIndexTakesOnlyItsOwnPages) {
  Expose("stranger", Page("stranger"));
  Expose("last", snap->ChildObjects()[2]);
  engine::ConsoleCapture console(false);
  EXPECT_EQ(Run("pager:MoveChildToIndex(stranger, 0)"), "");
  EXPECT_EQ(
      console.Messages(engine::LogType::Error),
      (std::vector<std::string>{"In function 'MoveChildToIndex': the game object given by user isn't one "
                                "child of this scroll snap!"}));
  EXPECT_EQ(Layout(), "page0@100 page1@500 page2@900 ");

  EXPECT_EQ(Run("pager:MoveChildToIndex(last, 0)"), "");
  EXPECT_EQ(content->transform()->GetChild(0)->gameObject()->name(), "page2");
  EXPECT_EQ(Layout(), "page0@100 page1@500 page2@900 ");  // no refresh until asked
  EXPECT_EQ(Run("pager:RefreshScrollSnap()"), "");
  EXPECT_EQ(Layout(), "page2@100 page0@500 page1@900 ");
  EXPECT_EQ(console.Count(engine::LogType::Error), 1u);
}

TEST_F(ScrollSnapHelperTest, AddChildAtAndRemoveChildReplaceThePages) {
  helper->ChangePageDirectly(2);
  Expose("extra", Page("extra"));
  EXPECT_EQ(Run("pager:AddChildAt(extra, 1, false)"), "");
  EXPECT_EQ(Layout(), "page0@-700 extra@-300 page1@100 page2@500 ");  // still showing page 2
  EXPECT_EQ(Run("removed = pager:RemoveChild(0)"), "");
  EXPECT_EQ(Eval("removed.name"), "page0");
  EXPECT_EQ(Eval("pager:RemoveChild(7)"), "nil");
  EXPECT_EQ(Layout(), "extra@-300 page1@100 page2@500 ");
  EXPECT_EQ(Run("pager:AddChild(removed, false)"), "");
  EXPECT_EQ(Layout(), "extra@-300 page1@100 page2@500 page0@900 ");
  EXPECT_EQ(Eval("logged()"), "");
}

TEST_F(ScrollSnapHelperTest, OwnsItsFunctionsAndLogsTheirErrors) {
  lua::LuaFunctionPtr first = helper->_onPageChanged;
  ASSERT_EQ(Run("pager:RegOnPageChanged(function(page) error('page ' .. page .. ' is bad') end)"), "");
  EXPECT_TRUE(first->IsReleased());  // replaced: released
  helper->NextScreen();
  EXPECT_NE(LuaFunctionHelper::CaughtException(), nullptr);  // caught and logged, not raised
  Frames(6);
  EXPECT_EQ(Eval("logged()"), "true false");
  EXPECT_EQ(helper->GetCurrentPage(), 1);

  lua::LuaFunctionPtr page = helper->_onPageChanged, transition = helper->_onTransitionChanged;
  engine::DestroyImmediate(helper->gameObject());
  EXPECT_TRUE(page->IsReleased());
  EXPECT_TRUE(transition->IsReleased());
  snap->GoToScreen(0);  // the page view outlives the helper: nothing is called
  Frames(6);
  EXPECT_EQ(Eval("logged()"), "");
}

}  // namespace
}  // namespace ZuFramework::UIKit
