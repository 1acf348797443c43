// Keyboard with the touch-keyboard stand-in and real Lua on the virtual
// clock: how each end of the keyboard is reported, the tap that closes it,
// the entry asked of the platform per input type, the editor's field under
// "EditorOnly" standing in for it, and the functions it owns.
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/input.h"
#include "kit_fixture.h"
#include "ui/editor_input_field.h"

namespace ZuFramework::UIKit {
namespace {

using engine::GameObject;
using engine::TouchScreenKeyboard;

// Lua callbacks append words to the table calls, and the tests compare the joined words, so one
// string checks which callbacks ran, their arguments and their order.
class KeyboardTest : public testing::KitTest {
 protected:
  // KitTest::SetUp has to come first, because Expose and Run work on what it prepares. Touch
  // support is switched on for every test here; the tests about its absence switch it off again
  // themselves.
  void SetUp() override {
    KitTest::SetUp();
    TouchScreenKeyboard::ResetForTests();
    TouchScreenKeyboard::SetSupportedForTests(true);
    keyboard = GameObject::Create("Keyboard")->AddComponent<Keyboard>();
    Expose("kb", keyboard);
    ASSERT_EQ(Run(R"(
      calls = {}
      function logged() local s = table.concat(calls, ", "); calls = {}; return s end
      kb:RegOnVisibleChange(function(visible) table.insert(calls, "visible " .. tostring(visible)) end)
      kb:RegOnSubmit(function(text) table.insert(calls, "submit " .. text) end)
    )"),
              "");
  }
  // The touch keyboard, the platform and s_instance are static and outlive a test. Without these
  // resets the next test could start as an editor, or with s_instance still set to a field from
  // this test's scene.
  void TearDown() override {
    TouchScreenKeyboard::ResetForTests();
    engine::Application::ResetForTests();
    EditorInputField::s_instance.Reset();
    KitTest::TearDown();
  }
  // Reading also empties the list, so each expectation covers only the calls since the previous
  // read, and "" means that none were made.
  std::string Logged() { return Eval("logged()"); }

  Keyboard* keyboard = nullptr;
};

TEST_F(KeyboardTest, EachEndOfTheKeyboardIsReportedAsItShould) {
  struct Case {
    const char* name;
    void (*end)(TouchScreenKeyboard&);
    const char* calls;
  };
  // The lambdas capture nothing and so convert to plain function pointers. For "done" the joined
  // string also fixes the order: hidden is reported before the text is submitted.
  const Case cases[] = {
      {"done", [](TouchScreenKeyboard& k) { k.PressDoneForTests(); }, "visible false, submit typed"},
      {"cancel", [](TouchScreenKeyboard& k) { k.CancelForTests(); }, "visible false"},
      {"focus lost", [](TouchScreenKeyboard& k) { k.LoseFocusForTests(); }, "visible false"},
  };
  // All rounds share one Keyboard. A round must end with the log read and _keyboard nil, or the
  // next would not begin with a fresh "visible true".
  for (const Case& c : cases) {
    ASSERT_EQ(Run("kb:Open('start')"), "");
    // The text is there as soon as Open returns, while the visible callback is expected only after
    // the Tick.
    EXPECT_EQ(Eval("kb.text"), "start") << c.name;
    Tick();
    EXPECT_EQ(Logged(), "visible true") << c.name;
    auto open = TouchScreenKeyboard::visible();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(Eval("kb._keyboard.text"), "start") << c.name;
    open->TypeForTests("typed");
    Tick();
    EXPECT_EQ(Logged(), "") << c.name;  // typing is no status change
    c.end(*open);
    Tick();
    EXPECT_EQ(Logged(), c.calls) << c.name;
    // The typed text outlasts the platform keyboard, and a cancel or a lost focus keeps it too
    // instead of going back to "start".
    EXPECT_EQ(Eval("kb.text"), "typed") << c.name;
    EXPECT_EQ(Eval("kb._keyboard"), "nil") << c.name;  // forgotten once it is not visible
  }
}

TEST_F(KeyboardTest, ATapElsewhereClosesItCallingNothingAndTheNextOpenIsVisibleAgain) {
  ASSERT_EQ(Run("kb:Open('')"), "");
  Tick();
  EXPECT_EQ(Logged(), "visible true");
  // A tap reports no "visible false", so a script that tracks visibility through the callback
  // alone does not learn of this close.
  scene->Tap({10, 10});
  EXPECT_EQ(Logged(), "");
  EXPECT_EQ(TouchScreenKeyboard::visible(), nullptr);
  EXPECT_EQ(Eval("kb._keyboard"), "nil");

  ASSERT_EQ(Run("kb:Open('again')"), "");
  Tick();
  EXPECT_EQ(Logged(), "visible true");
  // Nothing was typed this time, so the text given to Open is what gets submitted.
  TouchScreenKeyboard::visible()->PressDoneForTests();
  Tick();
  EXPECT_EQ(Logged(), "visible false, submit again");
}

TEST_F(KeyboardTest, TheInputTypeDecidesSecureEntryAndAutocorrection) {
  using InputType = ui::InputField::InputType;
  struct Case {
    InputType type;
    bool secure, autocorrection;
  };
  // Secure entry and autocorrection are never on together: Password gives only the first,
  // AutoCorrect only the second, Standard neither. The keyboard type and multiline are passed on
  // unchanged in all three cases.
  for (Case c : {Case{InputType::Standard, false, false}, Case{InputType::AutoCorrect, false, true},
                 Case{InputType::Password, true, false}}) {
    keyboard->_inputType = c.type;
    keyboard->_keyboardType = engine::TouchScreenKeyboardType::EmailAddress;
    keyboard->_multiLine = true;
    keyboard->Open("x");
    auto open = TouchScreenKeyboard::visible();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->secure(), c.secure) << static_cast<int>(c.type);
    EXPECT_EQ(open->autocorrection(), c.autocorrection) << static_cast<int>(c.type);
    EXPECT_EQ(open->type(), engine::TouchScreenKeyboardType::EmailAddress);
    EXPECT_TRUE(open->multiline());
    keyboard->Close();
  }
  EXPECT_EQ(Logged(), "");  // each closed before a frame saw it
}

TEST_F(KeyboardTest, WithoutKeyboardOrEditorNothingHappens) {
  TouchScreenKeyboard::SetSupportedForTests(false);
  ASSERT_EQ(Run("kb:Open('x')"), "");
  Tick();
  // Open stored no text, so nil here tells an Open that did nothing from one given an empty
  // string.
  EXPECT_EQ(Eval("kb.text"), "nil");
  EXPECT_EQ(Logged(), "");
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);  // an editor without the field
  ASSERT_EQ(Run("kb:Open('x')"), "");
  EXPECT_EQ(Logged(), "");
}

TEST_F(KeyboardTest, InTheEditorTheFieldUnderEditorOnlyStandsInForIt) {
  TouchScreenKeyboard::SetSupportedForTests(false);
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
  GameObject* editorOnly = GameObject::Create("EditorOnly");
  GameObject* panel = GameObject::Create("Panel");
  panel->transform()->SetParent(editorOnly->transform(), false);
  // The panel is inactive when Open is called, so the field has to be found while hidden and then
  // shown.
  panel->SetActive(false);
  auto* field = GameObject::Create("Field")->AddComponent<ui::InputField>();
  auto* submit = GameObject::Create("Submit")->AddComponent<ui::Button>();
  auto* close = GameObject::Create("Close")->AddComponent<ui::Button>();
  auto* editorField = panel->AddComponent<EditorInputField>();
  editorField->_inputFiled = field;
  editorField->_submitButton = submit;
  editorField->_closeButton = close;
  keyboard->_inputType = ui::InputField::InputType::Password;
  keyboard->_keyboardType = engine::TouchScreenKeyboardType::NumberPad;

  ASSERT_EQ(Run("kb:Open('draft')"), "");
  EXPECT_EQ(EditorInputField::Instance(), editorField);
  EXPECT_TRUE(panel->activeSelf());
  // No Tick is needed on this path: the field reports from within Open, unlike the touch keyboard,
  // which reports on a frame.
  EXPECT_EQ(Logged(), "visible true");
  EXPECT_EQ(field->text(), "draft");
  EXPECT_EQ(field->inputType(), ui::InputField::InputType::Password);
  EXPECT_EQ(field->keyboardType(), engine::TouchScreenKeyboardType::NumberPad);
  EXPECT_EQ(Eval("kb.text"), "nil");  // the touch keyboard's text only

  // Submitting sends what the field holds now, not the "draft" it was opened with, then empties
  // it. The panel stays open, which is why the next Open finds it already showing.
  field->SetText("final");
  submit->onClick()->Invoke();
  EXPECT_EQ(Logged(), "submit final");
  EXPECT_EQ(field->text(), "");
  ASSERT_EQ(Run("kb:Open('more')"), "");  // already showing: reported again
  EXPECT_EQ(Logged(), "visible true");
  // The event's argument is ignored. Invoke passes "edited" but leaves the field's own text at
  // "more", and that is what is submitted.
  field->onEndEdit()->Invoke("edited");
  EXPECT_EQ(Logged(), "submit more");
  close->onClick()->Invoke();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Logged(), "visible false");

  // The functions stay the keyboard's: destroying it releases them for the field too.
  engine::DestroyImmediate(keyboard->gameObject());
  ASSERT_EQ(Run("kb = nil"), "");
  // The field still holds the function pointers from the last Open, but they are released, so
  // showing it again calls nothing.
  editorField->Open("late", engine::TouchScreenKeyboardType::Default, ui::InputField::InputType::Standard);
  EXPECT_EQ(Logged(), "");
  EXPECT_TRUE(editorField->_onVisibleChange->IsReleased());
}

TEST_F(KeyboardTest, ReplacedAndDestroyedFunctionsAreReleased) {
  // The copy is taken before the replacement, since _onSubmit refers to the second function
  // afterwards and the first could no longer be asked whether it was released.
  lua::LuaFunctionPtr first = keyboard->_onSubmit;
  ASSERT_EQ(Run("kb:RegOnSubmit(function(t) table.insert(calls, 'second ' .. t) end)"), "");
  EXPECT_TRUE(first->IsReleased());
  lua::LuaFunctionPtr second = keyboard->_onSubmit, visible = keyboard->_onVisibleChange;
  // No frame runs between Open and the destruction, so the platform keyboard must be closed by the
  // destruction itself and not by a later update.
  keyboard->Open("open");
  engine::DestroyImmediate(keyboard->gameObject());
  EXPECT_TRUE(second->IsReleased());
  EXPECT_TRUE(visible->IsReleased());
  EXPECT_EQ(TouchScreenKeyboard::visible(), nullptr);  // closed with it
}

}  // namespace
}  // namespace ZuFramework::UIKit
