// An object template from its JSON source, through zu-content into a bundle,
// loaded back and instantiated: the objects, components and fields as
// written, each instance a copy of its own.
#include <gtest/gtest.h>

#include "content_builder.h"
#include "di/type_registry.h"
#include "engine/asset_bundle.h"
#include "engine/component_type.h"
#include "engine/engine.h"
#include "engine/object_template.h"
#include "engine/register.h"
#include "fixtures/temp_folder.h"

namespace zucontent {
namespace {

namespace fs = std::filesystem;

// The defaults differ from what kCoinSource sets (0 against 25, white against a gold tint, an
// empty handle), so a field that was not applied shows up in the test.
struct Coin : engine::Component {
  int value = 0;
  engine::Color tint = engine::Color::white();
  engine::Handle<engine::Transform> sparkle;
};

// The "$ref" path starts below the template's root: "Body/Sparkle" is found from Coin, although
// the component holding it sits on Body itself. The tint gives three numbers and the test expects
// alpha 1.
constexpr const char* kCoinSource = R"({
  "name": "Coin",
  "children": [
    {"name": "Body", "scale": [0.5, 0.5, 0.5],
     "components": [{"type": "Coin", "fields": {"value": 25, "tint": [1, 0.8, 0], "sparkle": {"$ref": "Body/Sparkle"}}}],
     "children": [{"name": "Sparkle", "position": [0, 0.2, 0]}]}
  ]
})";

// Prepares a source with one bundle, "effects", holding two templates, and a registry that knows
// Coin. Tests may add files to source_ before they call BuildContent, because the constructor only
// writes the source and does not build.
class ZuContentTemplates : public testing::Test {
 protected:
  ZuContentTemplates() {
    engine::RegisterTypes(registry_);
    // The class name given here is what "type" in the JSON refers to, and the Field names are the
    // keys under "fields". Thruster is left unregistered on purpose for the rocket case.
    registry_.Module("test")
        .Class<Coin>("Coin", "Game")
        .Base<engine::Component>()
        .Attribute(engine::ComponentType::Of<Coin>()
                       .Field("value", &Coin::value)
                       .Field("tint", &Coin::tint)
                       .Field("sparkle", &Coin::sparkle));
    // The build refuses a source without this entry script, so even a test about bundles has to
    // write it.
    fixtures::WriteFile(source_.path() / "lua/ZuMain/zu_main.lua", "function main() end\n");
    fixtures::WriteFile(source_.path() / "bundles/effects/coin.prefab", kCoinSource);
    // This template builds without error although its component type is unknown; the error comes
    // later, from Instantiate, where the engine has the registry.
    fixtures::WriteFile(source_.path() / "bundles/effects/rocket.prefab",
                        R"({"name": "Rocket", "components": [{"type": "Thruster"}]})");
    options_.source = source_.path();
    options_.out = out_.path() / "content";
    options_.timeStamp = "20261226";
  }

  // The built bundle: "effects-<sign>" in the default bundle folder.
  std::shared_ptr<engine::AssetBundle> LoadBuiltBundle() {
    // The sign in the file name depends on the content, so the bundle is found by its prefix. The
    // iterator throws if the folder is absent; a folder without a match gives null.
    for (const auto& entry : fs::directory_iterator(options_.out / "AssetBundles")) {
      if (entry.path().filename().string().rfind("effects-", 0) == 0) {
        return engine::AssetBundle::LoadFromFile(entry.path());
      }
    }
    return nullptr;
  }

  di::TypeRegistry registry_;
  fixtures::TempFolder source_, out_;
  ContentOptions options_;
};

TEST_F(ZuContentTemplates, ATemplateBuiltIntoABundleInstantiatesTwiceAsWritten) {
  BuildContent(options_);
  // The engine is handed the address of registry_, a fixture member that outlives this local
  // engine.
  engine::Engine engine(engine::EngineOptions().WithTypeRegistry(&registry_));
  auto bundle = LoadBuiltBundle();
  ASSERT_NE(bundle, nullptr);
  engine::AssetHandle asset = bundle->LoadAsset("coin.prefab", engine::AssetType::GameObject);
  ASSERT_TRUE(asset);
  auto coin = engine::ObjectTemplate::FromAsset(*asset.Get());

  engine::Transform* pile = engine::GameObject::Create("Pile")->transform();
  // Moving the parent makes the world position checked below depend on the whole chain: x is 10
  // from the pile, and y is Sparkle's 0.2 scaled by Body's 0.5, giving 0.1.
  pile->SetLocalPosition({10, 0, 0});
  engine::GameObject* first = engine::Instantiate(*coin, pile);
  engine::GameObject* second = engine::Instantiate(*coin, pile);
  ASSERT_EQ(pile->childCount(), 2u);
  for (engine::GameObject* made : {first, second}) {
    EXPECT_EQ(made->name(), "Coin(Clone)");
    engine::Transform* body = made->transform()->Find("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->localScale(), (engine::Vector3{0.5f, 0.5f, 0.5f}));
    auto* c = body->gameObject()->GetComponent<Coin>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value, 25);
    EXPECT_EQ(c->tint, (engine::Color{1, 0.8f, 0, 1}));
    // The reference has to lead to the Sparkle inside the same instance, not to one in the
    // template or in the other clone.
    EXPECT_EQ(c->sparkle.Get(), body->Find("Sparkle"));
    EXPECT_TRUE(engine::Vector3::Approximately(c->sparkle->position(), {10, 0.1f, 0}));
  }
  // Independent copies.
  first->transform()->Find("Body")->gameObject()->GetComponent<Coin>()->value = 1;
  EXPECT_EQ(second->transform()->Find("Body")->gameObject()->GetComponent<Coin>()->value, 25);
  EXPECT_NE(first->transform()->Find("Body/Sparkle"), second->transform()->Find("Body/Sparkle"));

  // The rocket names a type the client does not know: an error that names it.
  auto rocket = engine::ObjectTemplate::FromAsset(
      *bundle->LoadAsset("rocket.prefab", engine::AssetType::GameObject).Get());
  try {
    engine::Instantiate(*rocket, pile);
    ADD_FAILURE() << "an unknown component type was accepted";
  } catch (const engine::TemplateError& e) {
    EXPECT_NE(std::string(e.what()).find("unknown component type \"Thruster\""), std::string::npos)
        << e.what();
  }
  // The count is still the two coins, so the failed Instantiate left no half-made rocket under the
  // pile.
  EXPECT_EQ(pile->childCount(), 2u);
}

TEST_F(ZuContentTemplates, ATemplateSourceWithAFaultIsRefusedAndNamed) {
  // The reference names an object that the template does not contain. Unlike an unknown component
  // type, this can be judged from the JSON alone, and the build reports it with the source path.
  fixtures::WriteFile(
      source_.path() / "bundles/effects/bad.prefab.json",
      R"({"name": "Bad", "components": [{"type": "Coin", "fields": {"sparkle": {"$ref": "Nowhere"}}}]})");
  try {
    BuildContent(options_);
    ADD_FAILURE() << "a bad template was accepted";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("bundles/effects/bad.prefab.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("\"Nowhere\" names no object"), std::string::npos) << e.what();
  }
  // The valid templates in the same bundle are not written either: the build stops before it
  // creates the bundle folder.
  EXPECT_FALSE(fs::exists(options_.out / "AssetBundles"));
}

}  // namespace
}  // namespace zucontent
