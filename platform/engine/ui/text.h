// UI text: a graphic that draws a string in a font at a size, with an
// alignment, and the sizes its layout prefers.
//
//   auto* label = object->AddComponent<ui::Text>();
//   label->SetText("Roll <b>3</b> dice");
//   label->SetFontSize(32);
//   float w = label->preferredWidth();         // canvas units, rich-text tags not counted
//
// Headless, so glyphs have fixed advances (docs/ui-engine.md, "Text"):
// a character is half the font size wide, a wide one (U+1100 and above) the
// full size; a line is the font size times the line spacing high. Main
// thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace ui {

// The engine's text-anchor values.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// A font is a named asset here; the fixed advances need no glyph data.
class Font {
 public:
  explicit Font(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The fixed-advance measure of a text.
struct TextMetrics {
  // The widest line; with richText, the tags b, i, color, size and material
  // are not drawn, and size changes the size of what it encloses.
  static float PreferredWidth(std::string_view text, int fontSize, bool richText);
  // Lines times the font size times the line spacing (an empty text: one line).
  static float PreferredHeight(std::string_view text, int fontSize, float lineSpacing);
};

class Text : public MaskableGraphic {
 public:
  const std::string& text() const { return text_; }
  virtual void SetText(std::string text) { text_ = std::move(text); }
  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
  // At least 0 (a negative size becomes 0).
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size) { fontSize_ = size < 0 ? 0 : size; }
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style) { fontStyle_ = style; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor) { alignment_ = anchor; }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }
  bool supportRichText() const { return supportRichText_; }
  void SetSupportRichText(bool on) { supportRichText_ = on; }

  // Canvas units.
  float preferredWidth() const { return GetPreferredWidth(text_); }
  float preferredHeight() const;
  // Another text in this component's settings.
  float GetPreferredWidth(std::string_view text) const;
  // Pixels per canvas unit: the canvas's scale factor (1 without a canvas).
  float pixelsPerUnit() const;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1;
  bool supportRichText_ = true;
};

}  // namespace ui
