/*
 * Turns the named parts of view templates into entries of Lua tables, and names and checks those
 * parts beforehand. Adding a part stores the object and derives a name from it; validation then
 * marks bad slots; the copy methods write each slot under its name. Both descriptor components
 * share the same free functions for copying, and the holder_detail functions do the same work for
 * a single entry. The CopyTo functions release the table handle they receive, so a caller needs a
 * fresh handle for each copy.
 */
#include "script/zu_view_form_options.h"

#include <cctype>
#include <set>
#include <utility>

#include "core/utility.h"
#include "core/zu_context.h"
#include "engine/object_template.h"
#include "engine/ui/controls.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture2d.h"
#include "lua/stack.h"
#include "script/lua_manager.h"
#include "script/object_holder.h"

namespace ZuFramework {

namespace {

// An empty string counts as blank. The unsigned char matters because std::isspace is undefined for
// negative char values, which bytes above 127 can be.
bool IsBlank(const std::string& text) {
  for (unsigned char c : text) {
    if (!std::isspace(c)) return false;
  }
  return true;
}

// The size test must come first, as the subtraction would wrap around for a text shorter than the
// suffix. The match is case-sensitive: "closeButton" ends with "Button", "closebutton" does not.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Goes on after the first bad slot so that each one gets its own flags. With names "a", "a" and ""
// and all objects present, the flags become 0, 1 and 1 and the result is false.
template <class Slot>
bool Validate(std::vector<Slot>& slots, std::int32_t objectFlag) {
  std::set<std::string> seen;
  bool valid = true;
  for (Slot& slot : slots) {
    slot.InValidFlag = 0;
    // Of two equal names only the later slot is marked, because the first insert succeeds. The 1
    // is the NameInValidFlag of both slot types and must change with them.
    if (slot.name.empty() || !seen.insert(slot.name).second) slot.InValidFlag |= 1;
    if (slot.ObjectMissing()) slot.InValidFlag |= objectFlag;
    valid = valid && slot.InValidFlag == 0;
  }
  return valid;
}

std::string ObjectNameOf(const ObjectRef& ref) {
  // The branches below dereference what they find, so missing references have to leave here.
  if (IsMissing(ref)) return "";
  if (const auto* h = std::get_if<engine::Handle<engine::Object>>(&ref)) return (*h)->name();
  if (const auto* s = std::get_if<std::shared_ptr<ui::Sprite>>(&ref)) return (*s)->name();
  if (const auto* a = std::get_if<std::shared_ptr<ui::SpriteAtlas>>(&ref)) return (*a)->name();
  if (const auto* t = std::get_if<std::shared_ptr<ui::Texture2D>>(&ref)) return (*t)->name();
  if (const auto* f = std::get_if<std::shared_ptr<ui::Font>>(&ref)) return (*f)->name();
  if (const auto* o = std::get_if<std::shared_ptr<const engine::ObjectTemplate>>(&ref)) return (*o)->name();
  return "";
}

}  // namespace

// Example: "HP Bar-2" loses its space to become "HPBar-2", then the leading H is lowered and the
// hyphen replaced, giving "hPBar_2". Different object names can end up equal, which validation
// reports later.
std::string ZuObjectItem::ConvertObjectNameToPropertyName(const std::string& objectName) {
  std::string out;
  for (unsigned char c : objectName) {
    if (!std::isspace(c)) out += static_cast<char>(c);
  }
  // Runs on the stripped text, so index 0 is the first visible character: " Icon" becomes "icon".
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (i == 0) {
      if (std::isupper(c)) out[i] = static_cast<char>(std::tolower(c));
    } else if (!std::isalnum(c)) {
      out[i] = '_';
    }
  }
  return out;
}

void ZuGameObjectItem::SetDefaultName() {
  // A name that is already set is kept. The handle is tested first, since the next test reads the
  // object's name.
  if (!gameObject || IsBlank(gameObject->name()) || !IsBlank(name)) return;
  name = ConvertObjectNameToPropertyName(gameObject->name());
}

// The slot name outranks the components: an object with only an Image but named "okButton" is
// labelled "Button". Components are looked at when the name is blank or has none of the known
// endings.
std::string ZuGameObjectItem::TypeLabel() const {
  if (!gameObject) return "";
  static const char* kLabels[] = {"ChildView", "Button", "Text", "Image"};
  if (!IsBlank(name)) {
    for (const char* label : kLabels) {
      if (EndsWith(name, label)) return label;
    }
  }
  engine::GameObject* go = gameObject.Get();
  // The order decides for objects with several components. A button usually carries an Image as
  // well, so Button is tested before Image, and a child view's holder comes before both.
  if (go->GetComponent<ZuGameObjectHolder>() != nullptr) return "ChildView";
  if (go->GetComponent<ui::Button>() != nullptr) return "Button";
  if (go->GetComponent<ui::Text>() != nullptr) return "Text";
  if (go->GetComponent<ui::Image>() != nullptr) return "Image";
  return "";
}

void ZuAssetItem::SetDefaultName() {
  // This is fine for a missing asset, as ObjectNameOf returns an empty string for it.
  std::string objectName = ObjectNameOf(asset);
  if (IsMissing(asset) || IsBlank(objectName) || !IsBlank(name)) return;
  name = ConvertObjectNameToPropertyName(objectName);
}

// Built on the first call and shared afterwards. Templates and game objects both read "Prefab", so
// a label cannot be turned back into a type.
const std::map<std::type_index, std::string>& ZuAssetItem::classNameTypeStringMapping() {
  // The text-rendering package has no font asset of its own here: the one font type is "Font".
  static const std::map<std::type_index, std::string> mapping = {
      {typeid(ui::Font), "Font"},
      {typeid(engine::ObjectTemplate), "Prefab"},
      {typeid(engine::GameObject), "Prefab"},
      {typeid(ui::Sprite), "Sprite"},
      {typeid(ui::Texture2D), "Texture2D"},
      {typeid(ui::SpriteAtlas), "SpriteAtlas"},
  };
  return mapping;
}

std::string ZuAssetItem::TypeLabel() const {
  std::optional<std::type_index> type = TypeOf(asset);
  if (!type) return "";
  const auto& mapping = classNameTypeStringMapping();
  auto found = mapping.find(*type);
  return found != mapping.end() ? found->second : "";
}

// The caller owns the returned handle and releases it once the table is stored, as CopyAssetsTo
// and SetEntry do.
lua::LuaTablePtr AtlasSpritesTable(const ui::SpriteAtlas& atlas) {
  LuaManager* host = LuaManager::Instance();
  if (host == nullptr) throw std::logic_error("a sprite table needs a running LuaManager");
  lua::LuaTablePtr sprites = host->NewTable();
  for (const auto& [key, sprite] : Utility::GetAtlasSprites(&atlas)) sprites->Set(key, sprite);
  return sprites;
}

void CopyGameObjectsTo(const std::vector<ZuGameObjectItem>& slots, const lua::LuaTablePtr& table) {
  if (!table) return;
  for (const ZuGameObjectItem& slot : slots) table->Set(slot.name, slot.gameObject.Get());
  // Released even when there were no slots, so the handle is spent after any call with a table.
  table->Release();
}

void CopyAssetsTo(const std::vector<ZuAssetItem>& slots, const lua::LuaTablePtr& table) {
  if (!table) return;
  for (const ZuAssetItem& slot : slots) {
    if (std::shared_ptr<ui::SpriteAtlas> atlas = AsSpriteAtlas(slot.asset)) {
      lua::LuaTablePtr sprites = AtlasSpritesTable(*atlas);
      table->Set(slot.name, sprites);
      // Only the local handle is given up; the outer table now refers to the sprite table and
      // keeps it alive.
      sprites->Release();
    } else {
      table->Set(slot.name, slot.asset);
    }
  }
  table->Release();
}

// ---- ZuGameObjectHolder

void ZuGameObjectHolder::AddGameObject(engine::GameObject* object) {
  // The object is stored before SetDefaultName because the name comes from it. A null object
  // leaves the name empty, so validation later sets both flags, 1 + 2 = 3.
  ZuGameObjectItem slot;
  slot.gameObject = object;
  slot.SetDefaultName();
  gameObjectHolderList.push_back(std::move(slot));
}

void ZuGameObjectHolder::AddAsset(ObjectRef asset) {
  ZuAssetItem slot;
  slot.asset = std::move(asset);
  slot.SetDefaultName();
  assetHolderList.push_back(std::move(slot));
}

void ZuGameObjectHolder::CopyGameObjectToLuaTable(lua::LuaTablePtr table) const {
  CopyGameObjectsTo(gameObjectHolderList, table);
}

void ZuGameObjectHolder::CopyAssetToLuaTable(lua::LuaTablePtr table) const {
  CopyAssetsTo(assetHolderList, table);
}

bool ZuGameObjectHolder::ValidateGameObjectHolder(std::vector<ZuGameObjectItem>& slots) {
  return Validate(slots, ZuGameObjectItem::GameObjectInValidFlag);
}

bool ZuGameObjectHolder::ValidateAssetHolder(std::vector<ZuAssetItem>& slots) {
  return Validate(slots, ZuAssetItem::AssetInValidFlag);
}

void ZuGameObjectHolder::RemapReferences(const engine::CloneMap& map) {
  // A cloned component starts with the original's handles; mapping them makes the clone name its
  // own children. Assets are not mapped and stay shared.
  for (auto& slot : gameObjectHolderList) slot.gameObject = map.Map(slot.gameObject);
}

// ---- ZuViewFormOptions

void ZuViewFormOptions::AddGameObject(engine::GameObject* object) {
  ZuGameObjectItem slot;
  slot.gameObject = object;
  slot.SetDefaultName();
  gameObjectHolderList.push_back(std::move(slot));
}

void ZuViewFormOptions::AddAsset(ObjectRef asset) {
  ZuAssetItem slot;
  slot.asset = std::move(asset);
  slot.SetDefaultName();
  assetHolderList.push_back(std::move(slot));
}

void ZuViewFormOptions::CopyGameObjectToLuaTable(lua::LuaTablePtr table) const {
  CopyGameObjectsTo(gameObjectHolderList, table);
}

void ZuViewFormOptions::CopyAssetToLuaTable(lua::LuaTablePtr table) const {
  CopyAssetsTo(assetHolderList, table);
}

void ZuViewFormOptions::CopyDataToLuaTable(lua::LuaTablePtr table) const {
  if (!table) return;
  for (const ZuPropertyItem& slot : propertyList) table->Set(slot.name, slot.value);
  table->Release();
}

const std::vector<ZuViewLayerPair>& ZuViewFormOptions::LayerOptions() {
  // The first answer is kept, even an empty one from absent settings, so the settings must be
  // registered before the first call.
  if (!s_layerOptions) {
    auto settings = ZuContext::Resolve<ZuFrameworkSetting>();
    s_layerOptions =
        settings && settings->viewLayers ? *settings->viewLayers : std::vector<ZuViewLayerPair>{};
  }
  return *s_layerOptions;
}

void ZuViewFormOptions::RemapReferences(const engine::CloneMap& map) {
  for (auto& slot : gameObjectHolderList) slot.gameObject = map.Map(slot.gameObject);
}

// ---- ObjectHolder, PrefabOptions, ViewLayer

namespace holder_detail {

// Unlike CopyAssetsTo, this leaves the outer table's handle open, so several entries can be set
// before Release is called.
void SetEntry(const lua::LuaTablePtr& table, const std::string& key, const ObjectRef& o) {
  if (std::shared_ptr<ui::SpriteAtlas> atlas = AsSpriteAtlas(o)) {
    lua::LuaTablePtr sprites = AtlasSpritesTable(*atlas);
    table->Set(key, sprites);
    sprites->Release();
    return;
  }
  table->Set(key, o);
}

void SetEntry(const lua::LuaTablePtr& table, const std::string& key,
              const engine::Handle<engine::GameObject>& o) {
  table->Set(key, o.Get());
}

void Release(const lua::LuaTablePtr& table) {
  table->Release();
}

}  // namespace holder_detail

void PrefabOptions::CopyToLuaTable(lua::LuaTablePtr table) const {
  if (!table) return;
  // Keys and values are parallel lists, read up to the shorter one: three keys and two values give
  // two entries.
  for (std::size_t i = 0; i < _boolKeys.size() && i < _boolValues.size(); ++i) {
    table->Set(_boolKeys[i], static_cast<bool>(_boolValues[i]));
  }
  table->Release();
}

lua::LuaTablePtr PrefabOptions::GetOptions() const {
  LuaManager* host = LuaManager::Instance();
  if (host == nullptr) throw std::logic_error("PrefabOptions.GetOptions needs a running LuaManager");
  lua::LuaTablePtr table = host->NewTable();
  for (std::size_t i = 0; i < _boolKeys.size() && i < _boolValues.size(); ++i) {
    table->Set(_boolKeys[i], static_cast<bool>(_boolValues[i]));
  }
  // Stays unreleased for the caller, in contrast to CopyToLuaTable.
  return table;
}

// The first matching key wins, and a key without a value counts as not found.
bool PrefabOptions::GetBoolValue(const std::string& key, bool defaultValue) const {
  for (std::size_t i = 0; i < _boolKeys.size() && i < _boolValues.size(); ++i) {
    if (_boolKeys[i] == key) return _boolValues[i];
  }
  return defaultValue;
}

// Takes the name and depth once at wake; without a camera the depth is 0.
void ViewLayer::Awake() {
  layerName_ = gameObject()->name();
  cameraDepth_ = layerCamera ? layerCamera->depth() : 0;
}

}  // namespace ZuFramework
