// View descriptors and holders: default slot names, validation flags, copies
// into Lua tables (atlases as nested sprite tables), ToString, the boolean
// options, the layer list from the settings and a fresh descriptor's flags.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "behaviour_fixture.h"
#include "engine/camera.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "script/object_holder.h"
#include "script/zu_view_form_options.h"

namespace ZuFramework {
namespace {

using engine::GameObject;

std::shared_ptr<ui::SpriteAtlas> Atlas() {
  auto texture = std::make_shared<ui::Texture2D>(64, 64);
  auto atlas = std::make_shared<ui::SpriteAtlas>("icons");
  for (const char* name : {"gem-red", "coin"}) {
    auto sprite = ui::Sprite::Create(texture, {0, 0, 8, 8}, {0.5f, 0.5f});
    sprite->SetName(name);
    atlas->Add(sprite);
  }
  return atlas;
}

class ViewDescriptorTest : public testing::BehaviourTest {
 protected:
  std::string SettingsDocument() const override {
    return R"(
ZuFrameworkSetting:
  luaDir: Lua
  designResolution: [1080, 1920]
  fullScreenTargetResolution: [1440, 2560]
  viewLayers: [{Text: Scene, Value: Scene}, {Text: Top Most, Value: TopMost}]
AssetBundleSetting:
  luaBundlePrefix: lua_
)";
  }
};

TEST(ViewNames, ObjectNamesBecomePropertyNames) {
  struct Case {
    const char* object;
    const char* property;
  };
  const Case cases[] = {{"Close Button", "closeButton"},
                        {"Item-1 (2)", "item_1_2_"},
                        {"title", "title"},
                        {" Big\tIcon ", "bigIcon"},
                        {"1st Place", "1stPlace"},
                        {"_under", "_under"},
                        {"", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZuObjectItem::ConvertObjectNameToPropertyName(c.object), c.property) << c.object;
  }
}

TEST_F(ViewDescriptorTest, AddedSlotsGetDefaultNamesAndValidationFlagsEverySlot) {
  GameObject* view = scene->Element("View", {0, 0, 10, 10});
  auto* options = view->AddComponent<ZuViewFormOptions>();
  EXPECT_TRUE(options->isModal && options->isShowMask && options->isDestroyOnHide &&
              options->isAndroidBackEnabled);
  EXPECT_FALSE(options->isClickEmptyEnabled || options->isHotUpdateView);
  EXPECT_EQ(options->layer, "Popup");

  ASSERT_EQ(Run(R"lua(
    local o = Engine.GameObject.Find("View"):GetComponent("ZuViewFormOptions")
    o.AddGameObject = Engine.GameObject.New("Close Button")
    o.AddGameObject = Engine.GameObject.New("Item-1 (2)")
    Read = o.AddGameObject
    o.isModal = false
    o.layer = "Top"
  )lua"),
            "");
  EXPECT_EQ(Global<std::optional<std::string>>("Read"), std::nullopt);
  EXPECT_FALSE(options->isModal);
  EXPECT_EQ(options->layer, "Top");
  ASSERT_EQ(options->gameObjectHolderList.size(), 2u);
  EXPECT_EQ(options->gameObjectHolderList[0].name, "closeButton");
  EXPECT_EQ(options->gameObjectHolderList[1].name, "item_1_2_");
  EXPECT_TRUE(options->ValidateGameObjectHolder());

  // A repeated name, an empty one and a missing object: every slot is flagged.
  GameObject* gone = GameObject::Create("Gone");
  options->gameObjectHolderList.push_back({{}, "closeButton", GameObject::Create("Other")});
  options->gameObjectHolderList.push_back({{}, "", GameObject::Create("Nameless")});
  options->gameObjectHolderList.push_back({{}, "gone", gone});
  engine::DestroyImmediate(gone);
  EXPECT_FALSE(options->ValidateGameObjectHolder());
  std::vector<int> flags;
  for (const auto& slot : options->gameObjectHolderList) flags.push_back(slot.InValidFlag);
  EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_EQ(options->gameObjectHolderList[2].NameColor(), ZuObjectItem::InvalidColor);
  EXPECT_EQ(options->gameObjectHolderList[4].ObjectColor(), ZuObjectItem::InvalidColor);
  EXPECT_EQ(options->gameObjectHolderList[0].ObjectColor(), ZuObjectItem::ValidColor);

  std::vector<ZuAssetItem> assets = {{{}, "icon", ObjectRef(Atlas())}, {{}, "icon", ObjectRef()}};
  EXPECT_FALSE(ZuGameObjectHolder::ValidateAssetHolder(assets));
  EXPECT_EQ(assets[0].InValidFlag, 0);
  EXPECT_EQ(assets[1].InValidFlag, ZuAssetItem::NameInValidFlag | ZuAssetItem::AssetInValidFlag);
  EXPECT_EQ(assets[0].TypeLabel(), "SpriteAtlas");
  EXPECT_EQ(assets[1].TypeLabel(), "");
}

TEST_F(ViewDescriptorTest, CopiesFillLuaTablesAndAtlasesBecomeSpriteTables) {
  GameObject* view = scene->Element("View", {0, 0, 10, 10});
  auto* options = view->AddComponent<ZuViewFormOptions>();
  GameObject* first = GameObject::Create("First");
  GameObject* second = GameObject::Create("Second");
  options->gameObjectHolderList = {{{}, "button", first}, {{}, "button", second}, {{}, "none", nullptr}};
  auto texture = std::make_shared<ui::Texture2D>(4, 4);
  options->assetHolderList = {{{}, "icons", ObjectRef(Atlas())}, {{}, "tex", ObjectRef(texture)}};
  options->propertyList = {{{}, "title", "Shop"}, {{}, "mode", "grid"}};
  ASSERT_EQ(Run(R"lua(
    local o = Engine.GameObject.Find("View"):GetComponent("ZuViewFormOptions")
    T = {none = 1}
    o:CopyGameObjectToLuaTable(T)
    o:CopyAssetToLuaTable(T)
    o:CopyDataToLuaTable(T)
    assert(T.button.name == "Second", "the later slot wins")
    assert(T.none == nil, "a missing object removes the key")
    assert(T.icons.gem_red ~= nil and T.icons.coin ~= nil, "sprites under their keys")
    assert(T.icons.gem_red.name == "gem-red(Clone)")
    assert(T.tex ~= nil and T.title == "Shop" and T.mode == "grid")
    Same = rawequal(Engine.GameObject.Find("View"):GetComponent("ZuViewFormOptions").Texture2DToSprite(T.tex), T.tex)
  )lua"),
            "");
  EXPECT_TRUE(Global<bool>("Same"));
}

TEST_F(ViewDescriptorTest, HoldersCopySkipMissingObjectsAndWriteTheirIds) {
  GameObject* go = scene->Element("Holder", {0, 0, 10, 10});
  auto* objects = go->AddComponent<GameObjectHolder>();
  EXPECT_FALSE(objects->enabled());  // it disables itself at wake
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  objects->_keys = {"a", "b"};
  objects->_objects = {a, b};
  engine::DestroyImmediate(b);
  EXPECT_EQ(objects->ToString(), "a=" + std::to_string(a->GetInstanceID()) + "|b=null|");
  EXPECT_EQ(objects->GetAssetDict().size(), 1u);

  auto* assets = go->AddComponent<AssetHolder>();
  assets->_keys = {"icons", "nothing", "icons2"};
  assets->_objects = {ObjectRef(Atlas()), ObjectRef(), ObjectRef(Atlas())};
  ASSERT_EQ(Run(R"lua(
    local go = Engine.GameObject.Find("Holder")
    G, A = {}, {}
    go:GetComponent("GameObjectHolder"):CopyToLuaTable(G)
    go:GetComponent("AssetHolder"):CopyToLuaTable(A)
    assert(G.a ~= nil and G.b == nil)
    assert(A.icons.coin ~= nil and A.icons2.gem_red ~= nil and A.nothing == nil)
  )lua"),
            "");
  engine::DestroyImmediate(go);  // emptied when destroyed
}

TEST_F(ViewDescriptorTest, BoolOptionsAndTheLayerList) {
  GameObject* go = scene->Element("Options", {0, 0, 10, 10});
  auto* options = go->AddComponent<ViewOptions>();
  options->_boolKeys = {"sound", "music", "sound"};
  options->_boolValues = {false, true, true};
  EXPECT_FALSE(options->GetBoolValue("sound", true));  // the first position
  EXPECT_TRUE(options->GetBoolValue("absent", true));
  EXPECT_FALSE(options->GetBoolValue("absent", false));
  ASSERT_EQ(Run(R"lua(
    local o = Engine.GameObject.Find("Options"):GetComponent("ViewOptions")
    local t = o:GetOptions()
    assert(t.music == true and t.sound == true)
    C = {}
    o:CopyToLuaTable(C)
    assert(C.music == true)
    assert(o:GetBoolValue("absent", true) == true)
  )lua"),
            "");

  const auto& layers = ZuViewFormOptions::LayerOptions();
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[1].Text, "Top Most");
  EXPECT_EQ(layers[1].Value, "TopMost");

  GameObject* layerObject = scene->Element("PopupLayer", {0, 0, 10, 10});
  layerObject->SetActive(false);
  auto* layer = layerObject->AddComponent<ViewLayer>();
  auto* camera = GameObject::Create("LayerCamera")->AddComponent<engine::Camera>();
  camera->SetDepth(3);
  layer->layerCamera = camera;
  layerObject->SetActive(true);
  EXPECT_EQ(layer->layerName(), "PopupLayer");
  EXPECT_FLOAT_EQ(layer->cameraDepth(), 3);
}

}  // namespace
}  // namespace ZuFramework
