// Fonts: a named asset with the metrics the headless text layout needs,
// read from a bundle's Font asset (a small JSON document, docs/formats.md)
// or the built-in default.
//
//   auto font = ui::Font::FromAsset(*bundle->LoadAsset("Title.fontsettings", engine::AssetType::Font));
//   label->SetFont(font);
//   float w = font->Advance(U'A') * 32;       // canvas units at size 32
//
// Shared between texts (std::shared_ptr), never a scene object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class BundleAsset;
}

namespace ui {

// Per em (the font size): a glyph's advance, a line's height, and how much
// of a glyph's em box lies above the baseline.
struct FontMetrics {
  float narrowAdvance = 0.5f;  // code points below U+1100
  float wideAdvance = 1.0f;    // U+1100 and above
  float lineHeight = 1.0f;     // above 0
  float ascent = 0.8f;         // 0 .. 1

  friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

class Font {
 public:
  static constexpr const char* kDefaultName = "Default";

  // std::invalid_argument for metrics that are not finite or out of range.
  explicit Font(std::string name, FontMetrics metrics = {});

  // The metrics document's bytes under the name; std::invalid_argument when
  // they are not one (with the reason).
  static std::shared_ptr<Font> FromJson(std::string name, std::string_view json);
  // A Font asset of a bundle, named after the asset without its extension.
  static std::shared_ptr<Font> FromAsset(const engine::BundleAsset& asset);
  // The built-in font that texts without one use: the default metrics.
  static const std::shared_ptr<Font>& GetDefault();

  const std::string& name() const { return name_; }
  const FontMetrics& metrics() const { return metrics_; }
  // The advance of a code point in em.
  float Advance(std::uint32_t codePoint) const {
    return codePoint >= 0x1100 ? metrics_.wideAdvance : metrics_.narrowAdvance;
  }

 private:
  std::string name_;
  FontMetrics metrics_;
};

}  // namespace ui
