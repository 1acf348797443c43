// The controls: a click reaches a button once and only while it is
// interactable; actions come off by identity; toggles, sliders, dropdowns
// and input fields tell each change once; the scroll view's normalized
// position reaches both ends of the content on each axis, is clamped, and
// tells each change once, also one made by someone else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/controls.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "fixtures/ui_scene.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using ui::testing::UiScene;

TEST(Controls, ButtonClicksOnceWhileInteractableAndActionsComeOffByIdentity) {
  UiScene scene;
  ui::Image* image = scene.ImageAt("button", {0, 0, 100, 100});
  auto* button = image->gameObject()->AddComponent<ui::Button>();
  EXPECT_EQ(button->targetGraphic(), image);
  std::vector<std::string> calls;
  auto first = ui::MakeAction([&] { calls.push_back("first"); });
  auto second = ui::MakeAction([&] { calls.push_back("second"); });
  button->onClick()->AddListener(first);
  button->onClick()->AddListener(second);
  scene.Tap({50, 50});
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

  calls.clear();
  button->onClick()->RemoveListener(first);
  EXPECT_EQ(button->onClick()->GetListenerCount(), 1u);
  button->SetInteractable(false);
  scene.Tap({50, 50});
  button->SetInteractable(true);
  ui::CanvasGroup::GetOrAdd(scene.canvasObject)->SetInteractable(false);
  scene.Tap({50, 50});
  EXPECT_TRUE(calls.empty());
  ui::CanvasGroup::GetOrAdd(scene.canvasObject)->SetInteractable(true);
  scene.Tap({50, 50});
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST(Controls, EventRemovedDuringItsRunIsNotCalledLaterInThatRun) {
  ui::UIEvent<int> event;
  std::vector<int> seen;
  ui::UIActionPtr<int> later = ui::MakeAction([&](int v) { seen.push_back(v * 10); });
  event.AddListener(ui::MakeAction([&](int v) {
    seen.push_back(v);
    event.RemoveListener(later);
    event.AddListener(ui::MakeAction([&](int w) { seen.push_back(w * 100); }));
  }));
  event.AddListener(later);
  event.Invoke(1);
  EXPECT_EQ(seen, (std::vector<int>{1}));
  event.Invoke(2);  // the listener added in the first run now runs, and adds another
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 200}));
  event.AddListener(ui::UIActionPtr<int>());  // a null action is ignored
  EXPECT_EQ(event.GetListenerCount(), 3u);
}

TEST(Controls, ToggleSliderDropdownAndInputFieldTellEachChangeOnce) {
  UiScene scene;
  GameObject* object = scene.Element("controls", {0, 0, 100, 100});
  std::vector<std::string> told;

  auto* toggle = object->AddComponent<ui::Toggle>();
  toggle->onValueChanged()->AddListener(ui::MakeAction([&](bool on) { told.push_back(on ? "on" : "off"); }));
  toggle->SetIsOn(false);
  toggle->SetIsOn(false);
  toggle->SetIsOnWithoutNotify(true);
  object->AddComponent<ui::Image>();
  scene.Tap({50, 50});  // a click switches it off
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(told, (std::vector<std::string>{"off", "off"}));

  told.clear();
  auto* slider = GameObject::Create("slider")->AddComponent<ui::Slider>();
  slider->onValueChanged()->AddListener(ui::MakeAction([&](float v) { told.push_back(std::to_string(v)); }));
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  struct Case {
    float set, expected;
  };
  for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-3, 0}, Case{99, 10}, Case{10, 10}}) {
    slider->SetValue(c.set);
    EXPECT_EQ(slider->value(), c.expected) << c.set;
  }
  EXPECT_EQ(told.size(), 4u);  // 2, 4, 0, 10; the last set changes nothing
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
  EXPECT_THROW(slider->SetValue(NAN), std::invalid_argument);

  told.clear();
  auto* dropdown = GameObject::Create("dropdown")->AddComponent<ui::Dropdown>();
  auto* caption = GameObject::Create("caption")->AddComponent<ui::Text>();
  dropdown->SetCaptionText(caption);
  dropdown->onValueChanged()->AddListener(ui::MakeAction([&](int i) { told.push_back(std::to_string(i)); }));
  dropdown->AddOptions(std::vector<std::string>{"easy", "normal", "hard"});
  EXPECT_EQ(caption->text(), "easy");
  dropdown->SetValue(2);
  dropdown->SetValue(7);  // clamped to the last: no change
  dropdown->SetValue(-1);
  EXPECT_EQ(caption->text(), "easy");
  dropdown->ClearOptions();
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(told, (std::vector<std::string>{"2", "0"}));

  told.clear();
  auto* field = GameObject::Create("field")->AddComponent<ui::InputField>();
  auto* shown = GameObject::Create("shown")->AddComponent<ui::Text>();
  auto* hint = GameObject::Create("hint")->AddComponent<ui::Text>();
  field->SetTextComponent(shown);
  field->SetPlaceholder(hint);
  field->SetCharacterLimit(4);
  field->onValueChanged()->AddListener(ui::MakeAction([&](std::string t) { told.push_back("value " + t); }));
  field->onEndEdit()->AddListener(ui::MakeAction([&](std::string t) { told.push_back("end " + t); }));
  EXPECT_TRUE(hint->enabled());
  field->SetText("h\xC3\xA9llo");  // five characters, six bytes
  field->SetText("h\xC3\xA9ll");   // the same once cut: no change
  EXPECT_EQ(shown->text(), "h\xC3\xA9ll");
  EXPECT_FALSE(hint->enabled());
  field->DeactivateInputField();  // not editing: no end
  field->ActivateInputField();
  field->DeactivateInputField();
  EXPECT_EQ(told, (std::vector<std::string>{"value h\xC3\xA9ll", "end h\xC3\xA9ll"}));
}

class Scrolling : public testing::Test {
 protected:
  // A viewport 200 x 100 at (100, 100) with a content 500 x 400, pivot at
  // its upper left, placed at the viewport's upper left.
  void SetUp() override {
    GameObject* view = scene.Element("view", {100, 100, 200, 100});
    scroll = view->AddComponent<ui::ScrollRect>();
    GameObject* contentObject = scene.Element("content", {0, 0, 500, 400}, view);
    content = ui::RectTransform::Of(contentObject);
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 1});
    content->SetAnchoredPosition({0, 0});
    scroll->SetContent(content);
    scroll->onValueChanged()->AddListener(ui::MakeAction([&](Vector2 p) { told.push_back(p); }));
  }

  // The content's lower left and upper right in screen pixels.
  std::pair<Vector2, Vector2> ContentCorners() const {
    auto c = content->GetWorldCorners();
    return {{c[0].x, c[0].y}, {c[2].x, c[2].y}};
  }

  UiScene scene;
  ui::ScrollRect* scroll = nullptr;
  ui::RectTransform* content = nullptr;
  std::vector<Vector2> told;
};

TEST_F(Scrolling, NormalizedPositionReachesBothEndsOfEachAxis) {
  struct Case {
    const char* what;
    bool horizontal;
    float value;
    float edge;  // where the content's named edge lands
    bool maxEdge;
  };
  const Case cases[] = {
      {"x 0: content's left on the view's left", true, 0, 100, false},
      {"x 1: content's right on the view's right", true, 1, 300, true},
      {"y 0: content's bottom on the view's bottom", false, 0, 100, false},
      {"y 1: content's top on the view's top", false, 1, 200, true},
      {"x 1.5 clamped to 1", true, 1.5f, 300, true},
      {"y -2 clamped to 0", false, -2, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.horizontal) {
      scroll->SetHorizontalNormalizedPosition(c.value);
    } else {
      scroll->SetVerticalNormalizedPosition(c.value);
    }
    auto [min, max] = ContentCorners();
    float edge = c.horizontal ? (c.maxEdge ? max.x : min.x) : (c.maxEdge ? max.y : min.y);
    EXPECT_NEAR(edge, c.edge, 1e-3f);
    float read = c.horizontal ? scroll->horizontalNormalizedPosition() : scroll->verticalNormalizedPosition();
    EXPECT_NEAR(read, std::clamp(c.value, 0.0f, 1.0f), 1e-5f);
  }
  scroll->SetNormalizedPosition({0.5f, 0.5f});
  EXPECT_NEAR(ContentCorners().first.x, 100 - 150, 1e-3f);  // half of the 300 hidden
  EXPECT_THROW(scroll->SetHorizontalNormalizedPosition(NAN), std::invalid_argument);
}

TEST_F(Scrolling, EachChangeIsToldOnceAndMovesByOthersAtLateUpdate) {
  scroll->SetVerticalNormalizedPosition(1);  // where it already is (top on top): no change
  EXPECT_TRUE(told.empty());
  scroll->SetVerticalNormalizedPosition(0.25f);
  scroll->SetVerticalNormalizedPosition(0.25f);
  scroll->SetNormalizedPosition({1, 0});
  scene.engine.Tick();  // nothing else moved: LateUpdate tells nothing more
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NEAR(told[0].y, 0.25f, 1e-5f);
  EXPECT_NEAR(told[1].x, 1, 1e-5f);

  content->SetAnchoredPosition(content->anchoredPosition() + Vector2{-60, 0});  // moved by someone else
  scene.engine.Tick();
  scene.engine.Tick();
  ASSERT_EQ(told.size(), 3u);
  EXPECT_NEAR(told[2].x, 1.2f, 1e-5f);  // read back as it stands, past the end
}

TEST_F(Scrolling, ContentNoLargerThanTheViewDoesNotMove) {
  content->SetSizeDelta({150, 400});  // narrower than the view
  auto before = ContentCorners();
  scroll->SetHorizontalNormalizedPosition(1);
  EXPECT_EQ(ContentCorners().first, before.first);
  EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0);
  EXPECT_TRUE(told.empty());
  scroll->SetViewport(ui::RectTransform::Of(scene.Element("other view", {0, 0, 50, 50})));
  EXPECT_EQ(scroll->viewRect(), scroll->viewport());
}

}  // namespace
