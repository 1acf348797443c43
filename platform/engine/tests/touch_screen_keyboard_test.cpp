#include "engine/touch_screen_keyboard.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Status = TouchScreenKeyboard::Status;

class TouchScreenKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { TouchScreenKeyboard::ResetForTests(); }
  void TearDown() override { TouchScreenKeyboard::ResetForTests(); }
};

TEST_F(TouchScreenKeyboardTest, OffUnlessSwitchedOnAndOpensAsAsked) {
  EXPECT_FALSE(TouchScreenKeyboard::isSupported());
  TouchScreenKeyboard::SetSupportedForTests(true);
  EXPECT_TRUE(TouchScreenKeyboard::isSupported());
  auto kb = TouchScreenKeyboard::Open("pin", TouchScreenKeyboardType::NumberPad, false, true, true);
  EXPECT_EQ(kb->status(), Status::Visible);
  EXPECT_TRUE(kb->active());
  EXPECT_EQ(kb->text(), "pin");
  EXPECT_EQ(kb->type(), TouchScreenKeyboardType::NumberPad);
  EXPECT_FALSE(kb->autocorrection());
  EXPECT_TRUE(kb->multiline());
  EXPECT_TRUE(kb->secure());
  EXPECT_EQ(TouchScreenKeyboard::visible(), kb);
  TouchScreenKeyboard::ResetForTests();
  EXPECT_FALSE(TouchScreenKeyboard::isSupported());
  EXPECT_EQ(TouchScreenKeyboard::visible(), nullptr);
}

TEST_F(TouchScreenKeyboardTest, EachEndKeepsItsStatusAndTheTextTypedBefore) {
  struct Case {
    const char* name;
    void (*end)(TouchScreenKeyboard&);
    Status status;
  };
  const Case cases[] = {
      {"done", [](TouchScreenKeyboard& k) { k.PressDoneForTests(); }, Status::Done},
      {"cancel", [](TouchScreenKeyboard& k) { k.CancelForTests(); }, Status::Canceled},
      {"focus", [](TouchScreenKeyboard& k) { k.LoseFocusForTests(); }, Status::LostFocus},
      {"deactivate", [](TouchScreenKeyboard& k) { k.SetActive(false); }, Status::LostFocus},
  };
  for (const Case& c : cases) {
    auto kb = TouchScreenKeyboard::Open("");
    kb->TypeForTests("typed");
    c.end(*kb);
    EXPECT_EQ(kb->status(), c.status) << c.name;
    EXPECT_FALSE(kb->active()) << c.name;
    EXPECT_EQ(TouchScreenKeyboard::visible(), nullptr) << c.name;
    // Once closed, nothing the user does reaches it.
    kb->TypeForTests("late");
    kb->CancelForTests();
    EXPECT_EQ(kb->text(), "typed") << c.name;
    EXPECT_EQ(kb->status(), c.status) << c.name;
  }
}

TEST_F(TouchScreenKeyboardTest, OpeningAnotherTakesTheFocus) {
  auto first = TouchScreenKeyboard::Open("a");
  auto second = TouchScreenKeyboard::Open("b");
  EXPECT_EQ(first->status(), Status::LostFocus);
  EXPECT_EQ(second->status(), Status::Visible);
  EXPECT_EQ(TouchScreenKeyboard::visible(), second);
  second.reset();
  EXPECT_EQ(TouchScreenKeyboard::visible(), nullptr);
}

}  // namespace
}  // namespace engine
