#include "core/lua/register.h"

#include "core/lua/localization_property.h"
#include "core/register.h"
#include "engine/component_type.h"

namespace ZuFramework::CoreLua {

namespace {

// The kind's fields as a scene carries them; the sprite kind's values have no
// stored form (sprites are not template fields) and are set in code.
template <class K, bool kWithValues>
engine::ComponentType KindType() {
  auto type = engine::ComponentType::Of<K>();
  type.Field("_type", &K::_type).Field("_languages", &K::_languages);
  if constexpr (kWithValues)
    type.Field("_originValue", &K::_originValue)
        .Field("_emptyValue", &K::_emptyValue)
        .Field("_values", &K::_values);
  return type;
}

template <class K, bool kWithValues = true>
void Kind(di::ModuleInfo& m, const char* name) {
  m.Class<K>(name, "ZuFramework")
      .template Base<engine::Component>()
      .NoFactory()
      .Attribute(KindType<K, kWithValues>());
}

}  // namespace

void RegisterTypes(di::TypeRegistry& registry) {
  auto& m = registry.Module(Core::kModuleName);
  Kind<LocalizationFloat>(m, "LocalizationFloat");
  Kind<LocalizationVector2>(m, "LocalizationVector2");
  Kind<LocalizationVector3>(m, "LocalizationVector3");
  Kind<LocalizationSprite, false>(m, "LocalizationSprite");
}

}  // namespace ZuFramework::CoreLua
