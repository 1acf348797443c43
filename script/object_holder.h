// Small holders of named objects for plain lists: ObjectHolder<T> (parallel
// keys and objects; AssetHolder for any asset, GameObjectHolder for scene
// objects), PrefabOptions (parallel keys and flags; ViewOptions), and
// ViewLayer, the root of one view layer.
//
//   holder->_keys = {"icon", "frame"}; holder->_objects = {iconSprite, frameSprite};
//   holder->CopyToLuaTable(table);            // table.icon, table.frame
//   bool sound = options->GetBoolValue("sound", true);
//
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "lua/lua_ref.h"
#include "script/object_ref.h"

namespace ui {
class Canvas;
}

namespace ZuFramework {

namespace holder_detail {
inline bool Missing(const ObjectRef& o) {
  return IsMissing(o);
}
inline bool Missing(const engine::Handle<engine::GameObject>& o) {
  return !o;
}
inline std::uint64_t IdOf(const ObjectRef& o) {
  return InstanceIdOf(o);
}
inline std::uint64_t IdOf(const engine::Handle<engine::GameObject>& o) {
  return o ? o->GetInstanceID() : 0;
}
// Sets table[key] to the object; a sprite atlas becomes a table of its sprites.
void SetEntry(const lua::LuaTablePtr& table, const std::string& key, const ObjectRef& o);
void SetEntry(const lua::LuaTablePtr& table, const std::string& key,
              const engine::Handle<engine::GameObject>& o);
void Release(const lua::LuaTablePtr& table);
}  // namespace holder_detail

template <class T>
class ObjectHolder : public engine::Component {
 public:
  std::vector<std::string> _keys;
  std::vector<T> _objects;

  void CopyToLuaTable(lua::LuaTablePtr table) const {
    if (!table) return;
    for (std::size_t i = 0; i < _keys.size() && i < _objects.size(); ++i) {
      if (holder_detail::Missing(_objects[i])) continue;
      holder_detail::SetEntry(table, _keys[i], _objects[i]);
    }
    holder_detail::Release(table);
  }
  std::map<std::string, T> GetAssetDict() const {
    std::map<std::string, T> out;
    for (std::size_t i = 0; i < _keys.size() && i < _objects.size(); ++i) {
      if (!holder_detail::Missing(_objects[i])) out[_keys[i]] = _objects[i];
    }
    return out;
  }
  // "key=id|" per position, "null" for a missing or destroyed object.
  std::string ToString() const {
    std::string out;
    for (std::size_t i = 0; i < _keys.size(); ++i) {
      bool missing = i >= _objects.size() || holder_detail::Missing(_objects[i]);
      out += _keys[i] + "=" +
             (missing ? std::string("null") : std::to_string(holder_detail::IdOf(_objects[i]))) + "|";
    }
    return out;
  }

  // No per-frame work: it disables itself when it wakes.
  void Awake() override { SetEnabled(false); }
  void OnDestroy() override {
    _keys.clear();
    _objects.clear();
  }
};

class AssetHolder : public ObjectHolder<ObjectRef> {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class GameObjectHolder : public ObjectHolder<engine::Handle<engine::GameObject>> {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override {
    for (auto& o : _objects) o = map.Map(o);
  }
};

class PrefabOptions : public engine::Component {
 public:
  std::vector<std::string> _boolKeys;
  std::vector<bool> _boolValues;

  void CopyToLuaTable(lua::LuaTablePtr table) const;
  // A new table filled the same way; the caller owns it.
  lua::LuaTablePtr GetOptions() const;
  // The value at the first position holding the key, else the default.
  bool GetBoolValue(const std::string& key, bool defaultValue) const;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class ViewOptions : public PrefabOptions {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class ViewLayer : public engine::Component {
 public:
  engine::Handle<ui::Canvas> layerCanvas;
  engine::Handle<engine::Camera> layerCamera;
  engine::Handle<engine::Transform> layerContainer;

  const std::string& layerName() const { return layerName_; }
  float cameraDepth() const { return cameraDepth_; }

  // layerName from the object's name, cameraDepth from the layer camera.
  void Awake() override;

 private:
  std::string layerName_;
  float cameraDepth_ = 0;
};

}  // namespace ZuFramework
