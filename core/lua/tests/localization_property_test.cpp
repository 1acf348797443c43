// Localized values through the whole script host: a woken component hands
// itself, its type and the current language's value to the real Lua global
// once, with the fall-backs of short, unset and missing entries.
#include "core/lua/localization_property.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/localization_settings.h"
#include "core/scene_reference.h"
#include "engine/object_template.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/script_host_fixture.h"
#include "script/lua_function_helper.h"

namespace ZuFramework {
namespace {

const char* kMain = R"(
CALLS = {}
function OnSetLocalizationProperty(component, kind, value)
  if FAIL then error("applying failed") end
  CALLS[#CALLS + 1] = {component = component, kind = kind, value = value}
end
function main() end
)";

class LocalizationPropertyTest : public testing::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    LocalizationSettings::ResetForTests();
    LocalizationSettings::SetCurrentLanguage("German");
    Package({{"ZuMain/zu_main.lua", kMain}});
    host = AddHost();
    host->InitStart();
  }
  void TearDown() override {
    LuaFunctionHelper::SetCaughtException(nullptr);
    LocalizationSettings::ResetForTests();
    ScriptHostTest::TearDown();
  }

  // A component configured on an inactive object, then woken by activating it.
  template <class K>
  K* Wake(const std::function<void(K&)>& setup) {
    engine::GameObject* object = engine::GameObject::Create("Label");
    object->SetActive(false);
    K* component = object->AddComponent<K>();
    setup(*component);
    object->SetActive(true);
    return component;
  }

  void Lua(const std::string& chunk) { host->LuaState()->DoString(chunk); }

  // The expression's value, read through the shared chunk helpers.
  template <class T>
  T Eval(const std::string& expression) {
    host->LuaState()->DoString("EVAL_RESULT = " + expression);
    return fixtures::LuaGlobal<T>(*host->LuaState(), "EVAL_RESULT");
  }

  LuaManager* host = nullptr;
};

TEST_F(LocalizationPropertyTest, AWokenFloatCallsTheScriptsOnceWithItselfItsTypeAndItsValue) {
  LocalizationFloat* size = Wake<LocalizationFloat>([](LocalizationFloat& c) {
    c._type = "FontSize";
    c._originValue = 30;
    c._languages = {{"English", "German"}};
    c._values = {{32, 24}};
  });
  ASSERT_EQ(Eval<int>("#CALLS"), 1);
  EXPECT_TRUE(Eval<bool>("getmetatable(CALLS[1].component) == ZuFramework.LocalizationFloat"));
  EXPECT_EQ(Eval<std::string>("CALLS[1].component.gameObject.name"), "Label");
  EXPECT_EQ(Eval<std::string>("CALLS[1].kind"), "FontSize");
  EXPECT_FLOAT_EQ(Eval<float>("CALLS[1].value"), 24);

  // Applied at wake only: frames and a new language reach no awake component.
  LocalizationSettings::SetCurrentLanguage("English");
  engine.RunFrames(3);
  EXPECT_EQ(Eval<int>("#CALLS"), 1);
  EXPECT_FLOAT_EQ(size->GetValue(), 32);
}

TEST_F(LocalizationPropertyTest, TheTablesComeWithTheSceneObject) {
  auto tpl =
      engine::ObjectTemplate::FromJson(R"({"name": "Title", "components": [{"type": "LocalizationFloat",
    "fields": {"_type": "FontSize", "_originValue": 30, "_emptyValue": 0,
               "_languages": ["English", "German"], "_values": [32, 26]}}]})");
  engine::Instantiate(*tpl);
  ASSERT_EQ(Eval<int>("#CALLS"), 1);
  EXPECT_EQ(Eval<std::string>("CALLS[1].component.gameObject.name"), "Title(Clone)");
  EXPECT_FLOAT_EQ(Eval<float>("CALLS[1].value"), 26);
}

TEST_F(LocalizationPropertyTest, ShortUnsetAndMissingEntriesFallBackToTheOriginValue) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> languages;
    std::optional<std::vector<float>> values;
    float empty;
    float expected;  // for German
  };
  const Case cases[] = {
      {"short value table", {{"English", "German"}}, {{32}}, 0, 30},
      {"entry equal to the empty value", {{"English", "German"}}, {{32, -1}}, -1, 30},
      {"0 as the empty value", {{"English", "German"}}, {{32, 0}}, 0, 30},
      {"0 as a value when -1 is empty", {{"English", "German"}}, {{32, 0}}, -1, 0},
      {"unknown language", {{"English", "Korean"}}, {{32, 20}}, 0, 30},
      {"name compared exactly", {{"english", "german"}}, {{32, 20}}, 0, 30},
      {"first of a repeated name", {{"German", "German"}}, {{21, 22}}, 0, 21},
      {"no language table", std::nullopt, {{32, 20}}, 0, 30},
      {"no value table", {{"English", "German"}}, std::nullopt, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lua("CALLS = {}");
    Wake<LocalizationFloat>([&](LocalizationFloat& p) {
      p._type = "Alpha";
      p._originValue = 30;
      p._emptyValue = c.empty;
      p._languages = c.languages;
      p._values = c.values;
    });
    ASSERT_EQ(Eval<int>("#CALLS"), 1);
    EXPECT_FLOAT_EQ(Eval<float>("CALLS[1].value"), c.expected);
  }
}

TEST_F(LocalizationPropertyTest, NoneOrAnEmptyTypeNeverCallsTheScripts) {
  for (const char* type : {"None", ""}) {
    Wake<LocalizationFloat>([&](LocalizationFloat& c) {
      c._type = type;
      c._languages = {{"German"}};
      c._values = {{5}};
    });
  }
  EXPECT_EQ(Eval<int>("#CALLS"), 0);
}

TEST_F(LocalizationPropertyTest, VectorKindsHandTheScriptsVectorTables) {
  Wake<LocalizationVector2>([](LocalizationVector2& c) {
    c._type = "AnchoredPosition";
    c._languages = {{"German"}};
    c._values = {{{12, -4}}};
  });
  Wake<LocalizationVector3>([](LocalizationVector3& c) {
    c._type = "Scale";
    c._originValue = {1, 1, 1};
    c._languages = {{"English"}};
    c._values = {{{2, 2, 2}}};
  });
  ASSERT_EQ(Eval<int>("#CALLS"), 2);
  EXPECT_TRUE(Eval<bool>("getmetatable(CALLS[1].component) == ZuFramework.LocalizationVector2"));
  EXPECT_EQ(Eval<std::string>("CALLS[1].value.x .. ',' .. CALLS[1].value.y"), "12,-4");
  EXPECT_EQ(Eval<std::string>("CALLS[2].value.x .. ',' .. CALLS[2].value.y .. ',' .. CALLS[2].value.z"),
            "1,1,1");
}

TEST_F(LocalizationPropertyTest, ASpriteKindReachesTheScriptsAsAComponent) {
  auto flag = std::make_shared<ui::Sprite>();
  LocalizationSprite* icon = Wake<LocalizationSprite>([&](LocalizationSprite& c) {
    c._type = "Sprite";
    c._languages = {{"English", "German"}};
    c._values = {{nullptr, flag}};  // English unset: two missing sprites are equal
  });
  ASSERT_EQ(Eval<int>("#CALLS"), 1);
  EXPECT_EQ(Eval<std::string>("CALLS[1].component.gameObject.name"), "Label");
  EXPECT_TRUE(Eval<bool>("CALLS[1].value ~= nil"));
  EXPECT_EQ(icon->GetLanguageValue("English", nullptr), nullptr);
  EXPECT_EQ(icon->GetValue(), flag);
}

TEST_F(LocalizationPropertyTest, AFailingScriptIsCaughtAndAMissingOneIsNoCall) {
  Lua("FAIL = true");
  Wake<LocalizationFloat>([](LocalizationFloat& c) { c._type = "FontSize"; });
  EXPECT_NE(LuaFunctionHelper::CaughtException(), nullptr);
  EXPECT_EQ(Eval<int>("#CALLS"), 0);

  Lua("FAIL = false; OnSetLocalizationProperty = nil");
  Wake<LocalizationFloat>([](LocalizationFloat& c) { c._type = "FontSize"; });
  EXPECT_EQ(LuaFunctionHelper::CaughtException(), nullptr);
}

TEST(LocalizationWithoutHost, NothingIsCalledWithoutTheLuaHost) {
  ASSERT_EQ(LuaManager::Instance(), nullptr);
  fixtures::TempFolder persistent;
  engine::Engine engine{engine::EngineOptions().WithPersistentDataPath(persistent.path())};
  engine::GameObject* object = engine::GameObject::Create("Label");
  auto* c = object->AddComponent<LocalizationFloat>();  // woken here: _type is empty anyway
  c->_type = "FontSize";
  c->Awake();  // the host is missing: no call, no error
  EXPECT_EQ(LuaFunctionHelper::CaughtException(), nullptr);
  engine::DestroyImmediate(object);
}

TEST(SceneReferenceTest, IsInTheBuildFromIndexZero) {
  SceneReference scene;
  scene.SetName("Board");
  scene.SetPath("Assets/Scenes/Board.scene");
  for (auto [index, inBuild] : {std::pair{-1, false}, std::pair{0, true}, std::pair{3, true}}) {
    scene.SetBuildIndex(index);
    EXPECT_EQ(scene.isInBuild(), inBuild) << index;
  }
  EXPECT_EQ(scene.name(), "Board");
  EXPECT_EQ(scene.path(), "Assets/Scenes/Board.scene");
}

}  // namespace
}  // namespace ZuFramework
