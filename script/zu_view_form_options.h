// View descriptors: what a view template tells the scripts. ZuViewFormOptions
// carries the view's flags (modal, mask, layer, destroy on hide, back key,
// empty-area taps, hot-updated content) and its named parts; a child view
// carries ZuGameObjectHolder. The scripts copy the parts into their tables:
//
//   -- Lua
//   local opts = go:GetComponent("ZuViewFormOptions")
//   opts:CopyGameObjectToLuaTable(self)    -- self.closeButton, self.title, ...
//   opts:CopyAssetToLuaTable(self)         -- a sprite atlas slot becomes a table of its sprites
//   opts:CopyDataToLuaTable(self)          -- the named strings
//
// Slots written through AddGameObject / AddAsset get a name from the object's
// ("Close Button" -> "closeButton"). Validation marks repeated names and
// missing objects in each slot's InValidFlag. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/zu_framework_setting.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "lua/lua_ref.h"
#include "script/object_ref.h"

namespace ZuFramework {

struct ZuObjectItem {
  std::int32_t InValidFlag = 0;
  static constexpr engine::Color ValidColor{1, 1, 1, 1};
  static constexpr engine::Color InvalidColor{1, 0, 0, 1};

  // Drops white space, lower-cases a leading upper-case letter, and turns
  // every later character that is not a letter or digit into "_".
  static std::string ConvertObjectNameToPropertyName(const std::string& objectName);
};

struct ZuGameObjectItem : ZuObjectItem {
  static constexpr std::int32_t NameInValidFlag = 1;
  static constexpr std::int32_t GameObjectInValidFlag = 2;
  std::string name;
  engine::Handle<engine::GameObject> gameObject;

  void SetDefaultName();
  bool ObjectMissing() const { return !gameObject; }
  // Inspector helpers.
  engine::Color NameColor() const { return (InValidFlag & NameInValidFlag) ? InvalidColor : ValidColor; }
  engine::Color ObjectColor() const {
    return (InValidFlag & GameObjectInValidFlag) ? InvalidColor : ValidColor;
  }
  // "ChildView", "Button", "Text", "Image" by name suffix, else by component; "" otherwise.
  std::string TypeLabel() const;
};

struct ZuAssetItem : ZuObjectItem {
  static constexpr std::int32_t NameInValidFlag = 1;
  static constexpr std::int32_t AssetInValidFlag = 2;
  std::string name;
  ObjectRef asset;

  void SetDefaultName();
  bool ObjectMissing() const { return IsMissing(asset); }
  engine::Color NameColor() const { return (InValidFlag & NameInValidFlag) ? InvalidColor : ValidColor; }
  engine::Color ObjectColor() const { return (InValidFlag & AssetInValidFlag) ? InvalidColor : ValidColor; }
  // The inspector label of the asset's type ("" for none or a type not mapped).
  std::string TypeLabel() const;
  static const std::map<std::type_index, std::string>& classNameTypeStringMapping();
};

struct ZuPropertyItem : ZuObjectItem {
  std::string name;
  std::string value;
  engine::Color Color() const { return InValidFlag != 0 ? InvalidColor : ValidColor; }
};

// The three copies both descriptors make; each releases the table it is given.
void CopyGameObjectsTo(const std::vector<ZuGameObjectItem>& slots, const lua::LuaTablePtr& table);
void CopyAssetsTo(const std::vector<ZuAssetItem>& slots, const lua::LuaTablePtr& table);
// A new table of the atlas's sprites, each under its key (Utility::GetAtlasSprites).
lua::LuaTablePtr AtlasSpritesTable(const ui::SpriteAtlas& atlas);

class ZuGameObjectHolder : public engine::Component {
 public:
  std::vector<ZuGameObjectItem> gameObjectHolderList;
  std::vector<ZuAssetItem> assetHolderList;
  std::vector<ZuPropertyItem> propertyList;
  bool DoNotCreateChildView = false;
  std::string ChildViewLuaPath;

  void AddGameObject(engine::GameObject* object);
  void AddAsset(ObjectRef asset);
  void CopyGameObjectToLuaTable(lua::LuaTablePtr table) const;
  void CopyAssetToLuaTable(lua::LuaTablePtr table) const;

  // True when every slot is valid; every slot's flags are set afresh.
  static bool ValidateGameObjectHolder(std::vector<ZuGameObjectItem>& slots);
  static bool ValidateAssetHolder(std::vector<ZuAssetItem>& slots);

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

class ZuViewFormOptions : public engine::Component {
 public:
  static constexpr const char* VIEW_OPTION_GROUP = "View Options";

  bool isHotUpdateView = false;
  bool isModal = true;
  bool isShowMask = true;
  bool isClickEmptyEnabled = false;
  std::string layer = "Popup";
  bool isDestroyOnHide = true;
  bool isAndroidBackEnabled = true;
  std::vector<ZuGameObjectItem> gameObjectHolderList;
  std::vector<ZuAssetItem> assetHolderList;
  std::vector<ZuPropertyItem> propertyList;

  void AddGameObject(engine::GameObject* object);
  void AddAsset(ObjectRef asset);
  void CopyGameObjectToLuaTable(lua::LuaTablePtr table) const;
  void CopyAssetToLuaTable(lua::LuaTablePtr table) const;
  void CopyDataToLuaTable(lua::LuaTablePtr table) const;
  static ObjectRef Texture2DToSprite(ObjectRef asset) { return asset; }

  bool ValidateGameObjectHolder() {
    return ZuGameObjectHolder::ValidateGameObjectHolder(gameObjectHolderList);
  }
  bool ValidateAssetHolder() { return ZuGameObjectHolder::ValidateAssetHolder(assetHolderList); }

  // The choices for `layer`: ZuFrameworkSetting.viewLayers, read once.
  static const std::vector<ZuViewLayerPair>& LayerOptions();
  static void ResetForTests() { s_layerOptions.reset(); }

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  static inline std::optional<std::vector<ZuViewLayerPair>> s_layerOptions;
};

}  // namespace ZuFramework
