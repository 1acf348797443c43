// UI text: a graphic that draws a string in a font at a size, with an
// alignment, and the sizes its layout prefers.
//
//   auto* label = object->AddComponent<ui::Text>();
//   label->SetText("Roll 3 dice");
//   label->SetFontSize(32);
//   float w = label->preferredWidth();         // canvas units, rich-text tags not counted
//
// Headless, so glyphs have fixed advances from the font's metrics
// (docs/ui-engine.md, "Text"): by default a character is half the font size
// wide, a wide one (U+1100 and above) the full size; a line is the font size
// times the font's line height times the line spacing high. Its mesh is one
// quad per code point, markup included (zero-area with rich text; a quad tag
// "<quad width=W height=H />" is a W-wide empty box). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/font.h"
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

// Whether lines longer than the text's rectangle break (at the last blank,
// else before the glyph that does not fit) or run on.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

// The fixed-advance measure of a text.
struct TextMetrics {
  // The widest line; with richText, the tags b, i, color, size and material
  // are not drawn, and size changes the size of what it encloses.
  static float PreferredWidth(std::string_view text, int fontSize, bool richText,
                              const FontMetrics& font = {});
  // Lines times the font size times the font's line height times the line
  // spacing (an empty text: one line).
  static float PreferredHeight(std::string_view text, int fontSize, float lineSpacing,
                               const FontMetrics& font = {});
};

class Text : public MaskableGraphic {
 public:
  // Every setter that changes what is drawn marks the mesh for a rebuild.
  const std::string& text() const { return text_; }
  virtual void SetText(std::string text);
  // The font set, or null: the built-in default font is used then.
  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(std::shared_ptr<Font> font);
  // The font the layout uses: the one set, else Font::GetDefault().
  const Font& activeFont() const { return font_ ? *font_ : *Font::GetDefault(); }
  // At least 0 (a negative size becomes 0).
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);
  bool supportRichText() const { return supportRichText_; }
  void SetSupportRichText(bool on);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode mode);
  // Whether a rebuild of the font's glyph texture marks the text for a new
  // mesh (on). Headless fonts have no texture, so the switch is only kept
  // and its changes counted, for the components that turn it off around
  // work on their own mesh.
  bool reactsToFontTextureRebuild() const { return reactsToFontTextureRebuild_; }
  void SetReactToFontTextureRebuild(bool on);
  int fontTextureReactionSwitches() const { return fontTextureReactionSwitches_; }

  // Canvas units.
  float preferredWidth() const { return GetPreferredWidth(text_); }
  float preferredHeight() const;
  // Another text in this component's settings.
  float GetPreferredWidth(std::string_view text) const;
  // Pixels per canvas unit: the canvas's scale factor (1 without a canvas).
  float pixelsPerUnit() const;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 protected:
  // One quad per code point of the text, laid out in the rectangle
  // (docs/ui-engine.md, "Text"); a blank is a zero-area quad at the pen, and
  // so, with rich text, is each code point of a tag, except that a quad
  // tag's first code point owns the tag's empty box.
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  // Marks the layout around the text (its preferred size changed).
  void SetLayoutDirty();

  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1;
  bool supportRichText_ = true;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  bool reactsToFontTextureRebuild_ = true;
  int fontTextureReactionSwitches_ = 0;
};

}  // namespace ui
