// TextEffect: gives the UI text on its object a look chosen by preset name
// (settings section ZuTextEffectSetting): a two-colour gradient, a shadow,
// an outline and an italic slant, through mesh-effect components it adds,
// configures and removes on its object. "Custom" takes the colours set here;
// grey mode shows every coloured effect's "Grey" preset instead.
//
//   auto* effect = label->gameObject()->AddComponent<ZuFramework::TextEffect>();   // adds a text if needed
//   effect->SetOutlineType("Dark");
//   effect->SetShadowType("Custom");  effect->SetCustomShadowColor({0, 0, 0, 0.5f});
//   effect->SetGreyEffect(true);
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zu_logger.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/shadow.h"
#include "engine/ui/text.h"
#include "engine/ui/vertex_gradient.h"
#include "ui/italic.h"

namespace ZuFramework {

class ZuTextEffectSetting;

class TextEffect : public engine::Component {
 public:
  using Name = std::optional<std::string>;

  const Name& gradientType() const { return _gradientType; }
  const Name& shadowType() const { return _shadowType; }
  const Name& outlineType() const { return _outlineType; }
  const Name& italicType() const { return _italicType; }
  bool isGrey() const { return _isGrey; }

  // Re-applies the four stored names (gradient, shadow, outline, italic).
  void ApplyEffect();
  // An empty, absent or unknown name removes that effect and clears the name.
  void SetGradientType(Name gradientType);
  void SetShadowType(Name shadowType);
  void SetOutlineType(Name outlineType);
  void SetItalicType(Name italicType);
  // Only while the effect's name is "Custom"; otherwise a warning.
  void SetCustomGradientColor(engine::Color color1, engine::Color color2);
  void SetCustomShadowColor(engine::Color color);
  void SetCustomOutlineColor(engine::Color color);
  void SetGreyEffect(bool isGrey);

  void AddRequiredComponents(engine::GameObject& object) override;
  void Awake() override { ApplyEffect(); }
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

  // Set in view templates.
  Name _gradientType, _shadowType, _outlineType, _italicType;
  engine::Color _gradientColor1 = engine::Color::black();
  engine::Color _gradientColor2 = engine::Color::black();
  engine::Color _shadowColor = engine::Color::black();
  engine::Color _outlineColor = engine::Color::black();

 private:
  static IZuLogger& s_logger();
  ui::Text* Text();
  // The managed effect when it lives on (not about to be destroyed), else
  // the object's first such effect that does, the others destroyed, else a new one.
  template <class T>
  T* GetEffect(engine::Handle<T>& managed);
  // Destroys every effect of exactly that type on the object.
  template <class T>
  void DestroyEffects(engine::Handle<T>& managed);
  // A preset colour for the shadow or the outline; none (after a warning
  // where the document lacks an entry) removes the effect.
  template <class T>
  void ApplyShadowLike(Name& name, engine::Handle<T>& managed, const char* what, engine::Color custom,
                       bool outline);

  bool _isGrey = false;
  engine::Handle<ui::VertexGradient> _gradient;
  engine::Handle<ui::Shadow> _shadow;
  engine::Handle<ui::Outline> _outline;
  engine::Handle<Italic> _italic;
  engine::Handle<ui::Text> _text;
};

}  // namespace ZuFramework
