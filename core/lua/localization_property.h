// LocalizationProperty<T>: gives one property of a scene object a value per
// language. When the engine wakes it, it picks the value for the current
// language (LocalizationSettings::CurrentLanguage) and hands it, with its
// property type name, to the Lua global "OnSetLocalizationProperty", which
// applies it. The kinds on scene objects: LocalizationFloat,
// LocalizationVector2, LocalizationVector3, LocalizationSprite.
//
//   auto* size = label->AddComponent<ZuFramework::LocalizationFloat>();   // fields come with the scene
//   float german = size->GetLanguageValue("German", 24.0f);               // the default when unset
//
// The value is applied once, at wake; a later language change does not reach
// an awake component. The call is guarded (LuaFunctionHelper). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/localization_settings.h"
#include "engine/component.h"
#include "engine/ui/sprite.h"
#include "engine/vector.h"
#include "script/lua_function_helper.h"
#include "script/lua_manager.h"

namespace ZuFramework {

template <class T>
class LocalizationProperty : public engine::Component {
 public:
  static constexpr const char* kLuaFunction = "OnSetLocalizationProperty";
  static constexpr const char* kNoType = "None";

  // The value for languages without an entry of their own.
  T _originValue{};
  // The value that marks an entry as unset.
  T _emptyValue{};
  // The property type name handed to the scripts; empty or "None": nothing is done.
  std::string _type;
  // Language names; none: every language takes the default.
  std::optional<std::vector<std::string>> _languages;
  // The value of each language, at its name's index.
  std::optional<std::vector<T>> _values;

  const std::string& type() const { return _type; }

  // The set entry of the language (first exact match of its name), else defaultValue.
  T GetLanguageValue(const std::string& language, const T& defaultValue) const {
    if (!_languages) return defaultValue;
    std::size_t index = 0;
    while (index < _languages->size() && (*_languages)[index] != language) ++index;
    if (index == _languages->size()) return defaultValue;
    if (_values && index < _values->size() && !((*_values)[index] == _emptyValue)) return (*_values)[index];
    return defaultValue;
  }

  T GetValue() const { return GetLanguageValue(LocalizationSettings::CurrentLanguage(), _originValue); }

  void Awake() override {
    if (_type.empty() || _type == kNoType) return;
    LuaManager* lua = LuaManager::Instance();
    if (lua == nullptr) return;
    // Pushed as a component, the scripts see the registered kind (or Engine.Component).
    engine::Component* self = this;
    LuaFunctionHelper::Call(lua->GetFunction(kLuaFunction), self, _type, GetValue());
  }
};

class LocalizationFloat final : public LocalizationProperty<float> {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class LocalizationVector2 final : public LocalizationProperty<engine::Vector2> {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class LocalizationVector3 final : public LocalizationProperty<engine::Vector3> {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

// Two missing sprites are equal; otherwise sprites are equal when they are the same one.
class LocalizationSprite final : public LocalizationProperty<std::shared_ptr<ui::Sprite>> {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework
