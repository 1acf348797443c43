/*
 * Binds the text effect classes and one colour helper to Lua names. Each helper describes one
 * class to a ClassBuilder, naming its base and then its members, and RegisterTextEffectsLuaApi
 * runs them all on the given state. The strings are what scripts refer to, so renaming one breaks
 * the scripts that use it.
 */
#include "ui/text_effects_lua_api.h"

#include <memory>
#include <optional>
#include <string>

#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "ui/ex_text.h"
#include "ui/italic.h"
#include "ui/text_effect.h"
#include "ui/utility_color.h"

namespace ZuFramework::UIKit {

namespace {

// Most members are bound straight to the data fields, so a script's write runs no ExText code.
// isGray is bound with SetIsGray instead, so writing it goes through that method.
void RegisterExText(lua::LuaState& state) {
  lua::ClassBuilder<ExText>(state, "ZuFramework.ExText")
      .Base<ui::Text>()
      .Field("key", &ExText::key)
      .Field("bendEnable", &ExText::bendEnable)
      .Field("bendCurve", &ExText::bendCurve)
      .Field("bendOffset", &ExText::bendOffset)
      .Field("gradientEnable", &ExText::gradientEnable)
      .Field("gradientTop", &ExText::gradientTop)
      .Field("gradientBottom", &ExText::gradientBottom)
      .Field("shadowEnable", &ExText::shadowEnable)
      .Field("shadowOffset", &ExText::shadowOffset)
      .Field("shadowColor", &ExText::shadowColor)
      .Field("outlineEnable", &ExText::outlineEnable)
      .Field("outlineOffset", &ExText::outlineOffset)
      .Field("outlineStrength", &ExText::outlineStrength)
      .Field("outlineColor", &ExText::outlineColor)
      .Property("isGray", &ExText::isGray, &ExText::SetIsGray)
      .StaticProperty("defaultShadowColor", [] { return ExText::defaultShadowColor; });
}

void RegisterItalic(lua::LuaState& state) {
  // Reading takes the plain field, while writing goes through SetSlope, the same call TextEffect
  // uses.
  lua::ClassBuilder<Italic>(state, "ZuFramework.Italic")
      .Base<ui::BaseMeshEffect>()
      .Property(
          "slope", [](const Italic& i) { return i.slope; }, &Italic::SetSlope);
}

// The four type names are bound with a getter alone; scripts change them through the Set methods,
// which also update the components. The lambdas take the name as an optional, so an absent one
// reaches the setter and removes the effect.
void RegisterTextEffect(lua::LuaState& state) {
  using T = TextEffect;
  using Name = std::optional<std::string>;
  lua::ClassBuilder<T>(state, "ZuFramework.TextEffect")
      .Base<engine::Component>()
      .Property("gradientType", &T::gradientType)
      .Property("shadowType", &T::shadowType)
      .Property("outlineType", &T::outlineType)
      .Property("italicType", &T::italicType)
      .Method("ApplyEffect", &T::ApplyEffect)
      .Method("SetGradientType", [](T& t, Name gradientType) { t.SetGradientType(std::move(gradientType)); })
      .Method("SetShadowType", [](T& t, Name shadowType) { t.SetShadowType(std::move(shadowType)); })
      .Method("SetOutlineType", [](T& t, Name outlineType) { t.SetOutlineType(std::move(outlineType)); })
      .Method("SetItalicType", [](T& t, Name italicType) { t.SetItalicType(std::move(italicType)); })
      .Method("SetCustomGradientColor", &T::SetCustomGradientColor)
      .Method("SetCustomShadowColor", &T::SetCustomShadowColor)
      .Method("SetCustomOutlineColor", &T::SetCustomOutlineColor)
      .Method("SetGreyEffect", &T::SetGreyEffect);
}

}  // namespace

// None of the three classes names another as its base, so their order here is free.
void RegisterTextEffectsLuaApi(lua::LuaState& state) {
  RegisterExText(state);
  RegisterItalic(state);
  RegisterTextEffect(state);
  // A member of the framework's Utility; the rest of Utility registers its own.
  lua::RegisterFunction(state, "ZuFramework.Utility.StringToColor32", [](const std::string& colorText) {
    return UtilityColor::StringToColor32(colorText);
  });
}

}  // namespace ZuFramework::UIKit
