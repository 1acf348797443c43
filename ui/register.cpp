/*
 * Registers the UI kit twice over: its component types with the type registry and its functions
 * with Lua. The helpers at the top each build a ComponentType, the list of template fields with
 * the way to read and write each one. RegisterTypes attaches these to the classes and then calls
 * the registration functions of the other widget groups. RegisterLuaApi does the same for the
 * script bindings, so a class can be known to templates without being visible to scripts.
 */
#include "ui/register.h"

#include <functional>
#include <string>

#include "core/register.h"
#include "core/zu_settings.h"
#include "di/type_registry.h"
#include "engine/component_type.h"
#include "ui/audio_player_lua_api.h"
#include "ui/curve_tweens_lua_api.h"
#include "ui/ex_text.h"
#include "ui/italic.h"
#include "ui/localization_lua_api.h"
#include "ui/localize_text.h"
#include "ui/rich_text.h"
#include "ui/rich_text_lua_api.h"
#include "ui/small_widgets_lua_api.h"
#include "ui/text_effect.h"
#include "ui/text_effects_lua_api.h"
#include "ui/tween_lua_api.h"
#include "ui/widgets_lua_api.h"
#include "ui/zu_text_effect_setting.h"

namespace ZuFramework::UIKit {

namespace {

using engine::ComponentType;
using engine::FieldOutput;
using engine::FieldValue;

// A template field through a getter and a setter of the component.
template <class C, class V, class G, class S>
void Prop(ComponentType& type, std::string name, G get, S set) {
  // Both lambdas hold copies of get and set, because they run long after this call has returned.
  // std::invoke lets these be member function pointers as well as lambdas. The getter's result is
  // converted to V, so a field is written out as the same type it is read in.
  type.CustomField<C>(
      std::move(name), [set](C& c, const FieldValue& v) { std::invoke(set, c, v.As<V>()); },
      [get](const C& c, const FieldOutput& out) { return out.Encode(V(std::invoke(get, c))); });
}

// The UI text's own template fields again, so a template can set them on a
// kind of UI text (ExText, RichText).
template <class C>
void TextFields(ComponentType& type) {
  using T = ui::Text;
  // Values go in through the setters, not straight into the members, so whatever the text does on
  // a change happens for template values too. The getters and setters are those of ui::Text, so C
  // must derive from it.
  Prop<C, engine::Color>(type, "color", &T::color, &T::SetColor);
  Prop<C, bool>(type, "raycastTarget", &T::raycastTarget, &T::SetRaycastTarget);
  Prop<C, std::string>(type, "text", &T::text, &T::SetText);
  Prop<C, int>(type, "fontSize", &T::fontSize, &T::SetFontSize);
  Prop<C, ui::FontStyle>(type, "fontStyle", &T::fontStyle, &T::SetFontStyle);
  Prop<C, ui::TextAnchor>(type, "alignment", &T::alignment, &T::SetAlignment);
  Prop<C, float>(type, "lineSpacing", &T::lineSpacing, &T::SetLineSpacing);
  Prop<C, bool>(type, "supportRichText", &T::supportRichText, &T::SetSupportRichText);
  Prop<C, ui::HorizontalWrapMode>(type, "horizontalOverflow", &T::horizontalOverflow,
                                  &T::SetHorizontalOverflow);
}

ComponentType RichTextComponentType() {
  auto type = ComponentType::Of<RichText>();
  TextFields<RichText>(type);
  return type;
}

ComponentType ExTextType() {
  auto type = ComponentType::Of<ExText>();
  TextFields<ExText>(type);
  // The key can be unset, which a plain field could not express: it is written out as JSON null,
  // so it stays distinct from an empty text.
  type.CustomField<ExText>(
      "key", [](ExText& t, const FieldValue& v) { t.key = v.As<std::string>(); },
      [](const ExText& t, const FieldOutput& out) { return t.key ? out.Encode(*t.key) : nlohmann::json(); });
  type.Field("bendEnable", &ExText::bendEnable);
  type.CustomField<ExText>(
      "bendCurve",
      [](ExText& t, const FieldValue& v) {
        // A new curve is made each time the field is set, so a curve that others already hold
        // through the old pointer is left unchanged.
        t.bendCurve = std::make_shared<engine::AnimationCurve>(v.As<engine::AnimationCurve>());
      },
      [](const ExText& t, const FieldOutput& out) {
        // An unset curve is written as null, since there is nothing to dereference.
        return t.bendCurve ? out.Encode(*t.bendCurve) : nlohmann::json();
      });
  type.Field("bendOffset", &ExText::bendOffset)
      .Field("gradientEnable", &ExText::gradientEnable)
      .Field("gradientTop", &ExText::gradientTop)
      .Field("gradientBottom", &ExText::gradientBottom)
      .Field("shadowEnable", &ExText::shadowEnable)
      .Field("shadowOffset", &ExText::shadowOffset)
      .Field("shadowColor", &ExText::shadowColor)
      .Field("outlineEnable", &ExText::outlineEnable)
      .Field("outlineOffset", &ExText::outlineOffset)
      .Field("outlineStrength", &ExText::outlineStrength)
      .Field("outlineColor", &ExText::outlineColor);
  return type;
}

ComponentType ItalicType() {
  auto type = ComponentType::Of<Italic>();
  // Bound to the member itself and not to SetSlope, so setting the field asks for no rebuild of
  // the mesh.
  type.Field("slope", &Italic::slope);
  return type;
}

ComponentType TextEffectType() {
  auto type = ComponentType::Of<TextEffect>();
  // The four type names are optional texts of one member type, which lets one loop bind them all.
  // Another of the same type needs only a further pair here.
  for (auto [name, member] : {std::pair{"_gradientType", &TextEffect::_gradientType},
                              std::pair{"_shadowType", &TextEffect::_shadowType},
                              std::pair{"_outlineType", &TextEffect::_outlineType},
                              std::pair{"_italicType", &TextEffect::_italicType}}) {
    // member is captured by value because the loop variable is gone by the time these functions
    // are called.
    type.CustomField<TextEffect>(
        name, [member](TextEffect& e, const FieldValue& v) { e.*member = v.As<std::string>(); },
        [member](const TextEffect& e, const FieldOutput& out) {
          // An unset name becomes null, and a set one is written as its text, even when that is
          // empty.
          return e.*member ? out.Encode(*(e.*member)) : nlohmann::json();
        });
  }
  type.Field("_gradientColor1", &TextEffect::_gradientColor1)
      .Field("_gradientColor2", &TextEffect::_gradientColor2)
      .Field("_shadowColor", &TextEffect::_shadowColor)
      .Field("_outlineColor", &TextEffect::_outlineColor);
  return type;
}

}  // namespace

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  // Held by reference, so that the classes below are added to the registry's own module; it is the
  // core module, not one of the kit's own.
  auto& m = registry.Module(Core::kModuleName);
  m.Class<ExText>("ExText", ns).NoFactory().Base<ui::Text>().Attribute(ExTextType());
  m.Class<RichText>("RichText", ns).NoFactory().Base<ui::Text>().Attribute(RichTextComponentType());
  m.Class<Italic>("Italic", ns).NoFactory().Base<ui::BaseMeshEffect>().Attribute(ItalicType());
  // These two fields are the ones LocalizeText reads in Awake, so their template values have to be
  // in place before the component wakes.
  m.Class<LocalizeText>("LocalizeText", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<LocalizeText>()
                     .Field("_key", &LocalizeText::_key)
                     .Field("_fontName", &LocalizeText::_fontName));
  m.Class<TextEffect>("TextEffect", ns).NoFactory().Base<engine::Component>().Attribute(TextEffectType());
  ZuRegisterSetting<ZuTextEffectSetting>(m, "ZuTextEffectSetting", ns);
  // These groups get the whole registry, not the module taken above, and choose for themselves
  // where their types go.
  RegisterWidgetTypes(registry);
  RegisterSmallWidgetTypes(registry);
  RegisterCurveTweenTypes(registry);
  RegisterAudioAndAdaptationTypes(registry);
}

// A new group of bindings needs its call here; registering its types in RegisterTypes does not
// make them visible to Lua.
void RegisterLuaApi(lua::LuaState& state) {
  RegisterTweenLuaApi(state);
  RegisterWidgetsLuaApi(state);
  RegisterSmallWidgetsLuaApi(state);
  RegisterTextEffectsLuaApi(state);
  RegisterCurveTweensLuaApi(state);
  RegisterRichTextLuaApi(state);
  RegisterLocalizationLuaApi(state);
  RegisterAudioLuaApi(state);
}

}  // namespace ZuFramework::UIKit
