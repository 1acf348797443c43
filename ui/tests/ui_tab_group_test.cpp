// Tab groups through real Lua: selection and its report, taps on the tabs
// through the input source, the selected tab not clickable, the button
// look-ups, the swapping looks, and the callback the group owns.
#include "ui/tab_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"

namespace ZuFramework::UIKit {
namespace {

using engine::GameObject;

// Builds one group of three tabs and logs its reports in Lua. Tests select through Lua, C++ or
// screen taps, then compare the reported indices with the state of the buttons.
class TabGroupTest : public testing::KitTest {
 protected:
  // Three tabs 100 px wide in a row at y 100; the last one swaps its looks.
  void SetUp() override {
    KitTest::SetUp();
    GameObject* holder = GameObject::Create("tabs");
    // The group and its tabs stay inactive while their references are filled in, so none of them
    // wakes with a missing button.
    holder->SetActive(false);
    group = holder->AddComponent<TabGroup>();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 3; ++i) {
      GameObject* object = scene->Element("tab" + std::to_string(i), {100.0f + 150 * i, 100, 100, 60});
      object->SetActive(false);
      object->AddComponent<ui::Image>();
      auto* button = object->AddComponent<ui::Button>();
      TabButton* tab = nullptr;
      if (i == 2) {
        auto* swap = object->AddComponent<SwapTabButton>();
        // Both looks are children of the tab and start active, so which one shows after waking is
        // the tab's own doing.
        normal = scene->Element("normal", {0, 0, 10, 10}, object);
        selected = scene->Element("selected", {0, 0, 10, 10}, object);
        swap->_normalTarget = normal;
        swap->_selectedTarget = selected;
        tab = swap;
      } else {
        tab = object->AddComponent<TabButton>();
      }
      tab->_button = button;
      buttons.push_back(button);
      // The order of insertion sets a tab's index, which is the number that Select takes and the
      // Lua callback receives.
      group->_buttons.emplace_back(tab);
      objects.push_back(object);
    }
    // The tabs are activated before the group, so they are awake by the time the group wakes.
    for (GameObject* object : objects) object->SetActive(true);
    holder->SetActive(true);
    Expose("tabs", group);
    // logged() returns the reports and empties the list, so each check sees only what happened
    // since the one before.
    ASSERT_EQ(Run(R"(
      calls = {}
      function logged() local s = table.concat(calls, " "); calls = {}; return s end
      tabs:OnChanged(function(index) table.insert(calls, index) end)
    )"),
              "");
  }
  // One digit per tab in index order: "101" means that the middle tab cannot be clicked, which is
  // how the selected tab shows.
  std::string Interactable() {
    std::string out;
    for (ui::Button* b : buttons) out += b->interactable() ? '1' : '0';
    return out;
  }
  // Hits the middle of a tab: tab 1 spans x 250 to 350 and y 100 to 160, and the tap lands at
  // (300, 130).
  void TapTab(int i) { scene->Tap({150.0f + 150 * i, 130}); }

  TabGroup* group = nullptr;
  std::vector<ui::Button*> buttons;
  GameObject* normal = nullptr;
  GameObject* selected = nullptr;
};

TEST_F(TabGroupTest, SelectReportsEachChangeOnce) {
  EXPECT_EQ(Eval("tabs.selectedIndex .. ' ' .. tabs.buttonCount"), "-1 3");
  EXPECT_EQ(Run("tabs:Select(1); tabs:Select(1)"), "");
  EXPECT_EQ(Eval("logged()"), "1");
  EXPECT_EQ(Interactable(), "101");
  // An index outside the group counts as no selection and is stored as -1. Coming from tab 1 this
  // is one change; the second 5 and the -1 then equal the current state and report nothing.
  EXPECT_EQ(Run("tabs:Select(5); tabs:Select(5); tabs:Select(-1)"), "");
  EXPECT_EQ(Eval("logged()"), "-1");
  EXPECT_EQ(Eval("tabs.selectedIndex"), "-1");
  EXPECT_EQ(Interactable(), "111");
}

TEST_F(TabGroupTest, AClickSelectsItsTabAndTheSelectedTabCannotBeClicked) {
  TapTab(0);
  EXPECT_EQ(Eval("logged()"), "0");
  EXPECT_EQ(Interactable(), "011");
  TapTab(1);
  EXPECT_EQ(Eval("logged()"), "1");
  EXPECT_EQ(Interactable(), "101");  // the one before is clickable again
  // The selected tab's button is not interactable, so the tap causes no report and the selection
  // stays.
  TapTab(1);
  EXPECT_EQ(Eval("logged()"), "");
  EXPECT_EQ(group->selectedIndex(), 1);
}

TEST_F(TabGroupTest, ButtonsAreFoundOnlyInsideTheGroup) {
  Expose("second", buttons[1]);
  EXPECT_EQ(Eval("tabs:GetButton(-1)"), "nil");
  // Indices start at 0 on the Lua side as well, so the count itself is already one past the last
  // tab.
  EXPECT_EQ(Eval("tabs:GetButton(tabs.buttonCount)"), "nil");
  // rawequal skips any __eq metamethod, so this holds only if both routes give the script the same
  // Lua value for the button.
  EXPECT_EQ(Eval("rawequal(tabs:GetButton(1):GetButton(), second)"), "true");
  EXPECT_EQ(Eval("tabs:GetButton(2):GetButton().gameObject.name"), "tab2");
}

TEST_F(TabGroupTest, ASwapTabButtonShowsTheLookOfItsState) {
  auto looks = [&] {
    return std::string(normal->activeSelf() ? "normal" : "") + (selected->activeSelf() ? "selected" : "");
  };
  // The swapping tab shows its normal look before anything was selected, so the state is applied
  // without waiting for a first change.
  EXPECT_EQ(looks(), "normal");
  group->Select(2);
  EXPECT_EQ(looks(), "selected");
  group->Select(0);
  EXPECT_EQ(looks(), "normal");
}

TEST_F(TabGroupTest, TheGroupReleasesTheCallbackItReplacesAndItsLast) {
  lua::LuaFunctionPtr first = group->_onChanged;
  ASSERT_EQ(Run("tabs:OnChanged(function(index) error('tab ' .. index) end)"), "");
  EXPECT_TRUE(first->IsReleased());
  // The selection has to hold although the callback throws: the index reads 0 afterwards and the
  // error is kept as the caught exception.
  group->Select(0);  // the error is caught and logged
  EXPECT_NE(LuaFunctionHelper::CaughtException(), nullptr);
  EXPECT_EQ(group->selectedIndex(), 0);
  lua::LuaFunctionPtr last = group->_onChanged;
  engine::DestroyImmediate(group->gameObject());
  EXPECT_TRUE(last->IsReleased());
}

}  // namespace
}  // namespace ZuFramework::UIKit
