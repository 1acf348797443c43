/*
 * Turns effect names into mesh-effect components on the text's object. Each setter stores its
 * name, looks it up in the ZuTextEffectSetting tables, and then either destroys the matching
 * components or fetches one through GetEffect and configures it. Grey mode swaps the colour but
 * leaves the stored name, so ApplyEffect can bring the normal look back by running the setters
 * again. The handles cache the components in use, and the sizes derived from the font are computed
 * when a setter runs, not tracked afterwards.
 */
#include "ui/text_effect.h"

#include "core/zu_context.h"
#include "engine/component_lookup.h"
#include "ui/zu_text_effect_setting.h"

namespace ZuFramework {

namespace {

bool IsEmpty(const TextEffect::Name& name) {
  return !name || name->empty();
}

bool IsCustom(const TextEffect::Name& name) {
  return name && *name == ZuTextEffectSetting::Custom;
}

// A float colour the way a preset colour is stored: 8 bits a channel.
engine::Color32 Quantise(engine::Color c) {
  // Custom colours pass through this too, so they lose the same precision as presets before
  // ToColor turns them back into floats.
  return c.ToColor32();
}

template <class Map>
const typename Map::mapped_type* Find(const std::optional<Map>& table, const std::string& key) {
  // An absent table and an absent key both give null; callers that warn test the table separately.
  // The result points into the table, so it must not outlive it.
  if (!table) return nullptr;
  auto it = table->find(key);
  return it != table->end() ? &it->second : nullptr;
}

}  // namespace

IZuLogger& TextEffect::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("TextEffect");
  return *logger;
}

void TextEffect::AddRequiredComponents(engine::GameObject& object) {
  engine::RequireComponent<ui::Text>(object);
}

// Handles copied into a clone still refer to the source object's components; mapping them makes
// the clone work on its own.
void TextEffect::RemapReferences(const engine::CloneMap& map) {
  _gradient = map.Map(_gradient);
  _shadow = map.Map(_shadow);
  _outline = map.Map(_outline);
  _italic = map.Map(_italic);
  _text = map.Map(_text);
}

ui::Text* TextEffect::Text() {
  // A failed lookup leaves the handle empty, so the next call searches again and finds a text
  // added in the meantime.
  if (!_text) _text = engine::Handle<ui::Text>(GetComponent<ui::Text>());
  return _text.Get();
}

template <class T>
T* TextEffect::GetEffect(engine::Handle<T>& managed) {
  // A component already marked for destruction can still be reachable, so it is passed over.
  // Removing an effect and setting it again straight away therefore yields a fresh component, not
  // one about to vanish.
  if (T* live = managed.Get(); live != nullptr && !live->IsDestroyPending()) return live;
  T* kept = nullptr;
  for (T* effect : engine::GetComponentsOfExactType<T>(*gameObject())) {
    if (effect->IsDestroyPending()) continue;
    if (kept == nullptr)
      kept = effect;
    else
      engine::Destroy(effect);
  }
  if (kept == nullptr) kept = gameObject()->AddComponent<T>();
  managed = engine::Handle<T>(kept);
  return kept;
}

template <class T>
void TextEffect::DestroyEffects(engine::Handle<T>& managed) {
  // The exact-type search leaves components of a type derived from T alone, and duplicates the
  // handle does not know of go too.
  for (T* effect : engine::GetComponentsOfExactType<T>(*gameObject())) engine::Destroy(effect);
  managed = engine::Handle<T>();
}

void TextEffect::ApplyEffect() {
  if (Text() == nullptr) {
    s_logger().Warn("The TextEffect component is not awake. ");
    return;
  }
  // The setters take the name by value, so each works on a copy and can overwrite or reset the
  // field it came from.
  SetGradientType(_gradientType);
  SetShadowType(_shadowType);
  SetOutlineType(_outlineType);
  SetItalicType(_italicType);
}

void TextEffect::SetGradientType(Name gradientType) {
  _gradientType = std::move(gradientType);
  auto setting = ZuContext::Resolve<ZuTextEffectSetting>();
  const bool custom = IsCustom(_gradientType);
  // The empty test comes first because the lookup dereferences the name. "Custom" skips the lookup
  // and needs no preset table, while an unknown name is cleared even in grey mode.
  if (IsEmpty(_gradientType) || (!custom && Find(setting->gradientColorDict, *_gradientType) == nullptr)) {
    if (!IsEmpty(_gradientType) && !setting->gradientColorDict)
      s_logger().Warn("ZuTextEffectSetting has no gradient presets: the gradient is removed");
    DestroyEffects(_gradient);
    _gradientType.reset();
    return;
  }
  std::vector<engine::Color32> colors;
  // Grey wins over both custom and preset colours. When its preset is absent the components go but
  // _gradientType stays, so leaving grey mode restores the gradient.
  if (_isGrey) {
    const auto* grey = Find(setting->gradientColorDict, ZuTextEffectSetting::Grey);
    if (grey == nullptr) {
      s_logger().Warn("ZuTextEffectSetting has no \"Grey\" gradient preset: the gradient is removed");
      DestroyEffects(_gradient);
      return;
    }
    colors = *grey;
  } else if (custom) {
    colors = {Quantise(_gradientColor1), Quantise(_gradientColor2)};
  } else {
    colors = *Find(setting->gradientColorDict, *_gradientType);
  }
  // Only the first two colours are used: a preset of three ignores the third, and one of a single
  // colour removes the gradient but keeps the name.
  if (colors.size() < 2) {
    s_logger().Warn(ZuLogValues{"Gradient preset has fewer than two colours, the gradient is removed:",
                                _isGrey ? std::string(ZuTextEffectSetting::Grey) : *_gradientType});
    DestroyEffects(_gradient);
    return;
  }
  ui::VertexGradient* g = GetEffect(_gradient);
  g->SetGradientMode(ui::VertexGradient::Mode::Local);
  g->SetGradientDirection(ui::VertexGradient::Direction::Vertical);
  g->SetColor1(colors[0].ToColor());
  g->SetColor2(colors[1].ToColor());
}

// The name is a reference to the caller's field, so the reset here clears the stored type. The
// outline flag picks both the colour table and the distance, which must belong to the same effect
// as T.
template <class T>
void TextEffect::ApplyShadowLike(Name& name, engine::Handle<T>& managed, const char* what,
                                 engine::Color custom, bool outline) {
  auto setting = ZuContext::Resolve<ZuTextEffectSetting>();
  const auto& table = outline ? setting->outlineColorDict : setting->shadowColorDict;
  const bool isCustom = IsCustom(name);
  if (IsEmpty(name) || (!isCustom && Find(table, *name) == nullptr)) {
    if (!IsEmpty(name) && !table)
      s_logger().Warn(ZuLogValues{"ZuTextEffectSetting has no presets of this effect, it is removed:", what});
    DestroyEffects(managed);
    name.reset();
    return;
  }
  engine::Color32 color;
  if (_isGrey) {
    const engine::Color32* grey = Find(table, ZuTextEffectSetting::Grey);
    if (grey == nullptr) {
      s_logger().Warn(
          ZuLogValues{"ZuTextEffectSetting has no \"Grey\" preset of this effect, it is removed:", what});
      DestroyEffects(managed);
      return;
    }
    color = *grey;
  } else {
    color = isCustom ? Quantise(custom) : *Find(table, *name);
  }
  T* effect = GetEffect(managed);
  effect->SetEffectColor(color.ToColor());
  // With the distance disabled in the settings, the component keeps whatever distance it has.
  const ZuTextEffectDistance& distance = outline ? setting->outlineDistance : setting->shadowDistance;
  if (distance.enabled && Text() != nullptr)
    effect->SetEffectDistance(distance.GetDistance(Text()->fontSize()));
}

void TextEffect::SetShadowType(Name shadowType) {
  _shadowType = std::move(shadowType);
  ApplyShadowLike(_shadowType, _shadow, "shadow", _shadowColor, false);
}

void TextEffect::SetOutlineType(Name outlineType) {
  _outlineType = std::move(outlineType);
  ApplyShadowLike(_outlineType, _outline, "outline", _outlineColor, true);
}

void TextEffect::SetItalicType(Name italicType) {
  auto setting = ZuContext::Resolve<ZuTextEffectSetting>();
  // Italic has no custom or grey case: "Custom" is looked up like any other key, and grey mode
  // leaves the slant as it is.
  const float* slope = IsEmpty(italicType) ? nullptr : Find(setting->italicSlopeDict, *italicType);
  if (slope == nullptr) {
    if (!IsEmpty(italicType) && !setting->italicSlopeDict)
      s_logger().Warn("ZuTextEffectSetting has no italic presets: the italic is removed");
    DestroyEffects(_italic);
    _italicType.reset();
    return;
  }
  _italicType = std::move(italicType);
  const int fontSize = Text() != nullptr ? Text()->fontSize() : 0;
  // The preset is a slope per unit of font size: 0.2 at size 30 gives 6. After a font size change
  // the type must be applied again.
  GetEffect(_italic)->SetSlope(*slope * static_cast<float>(fontSize));
}

void TextEffect::SetCustomGradientColor(engine::Color color1, engine::Color color2) {
  // The type must be set to "Custom" before the colours, which are otherwise dropped. In grey mode
  // they are stored but show only once grey is turned off.
  if (!IsCustom(_gradientType)) {
    s_logger().Warn(ZuLogValues{"Gradient type must be custom:", _gradientType});
    return;
  }
  _gradientColor1 = color1;
  _gradientColor2 = color2;
  SetGradientType(_gradientType);
}

void TextEffect::SetCustomShadowColor(engine::Color color) {
  if (!IsCustom(_shadowType)) {
    s_logger().Warn(ZuLogValues{"Shadow type must be custom:", _shadowType});
    return;
  }
  _shadowColor = color;
  SetShadowType(_shadowType);
}

void TextEffect::SetCustomOutlineColor(engine::Color color) {
  if (!IsCustom(_outlineType)) {
    s_logger().Warn(ZuLogValues{"Outline type must be custom:", _outlineType});
    return;
  }
  _outlineColor = color;
  SetOutlineType(_outlineType);
}

void TextEffect::SetGreyEffect(bool isGrey) {
  // Repeating the current state does no work, so this cannot serve to refresh the effects;
  // ApplyEffect does that.
  if (isGrey == _isGrey) return;
  _isGrey = isGrey;
  ApplyEffect();
}

}  // namespace ZuFramework
