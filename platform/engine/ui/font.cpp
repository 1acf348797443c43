/*
 * Builds fonts and refuses bad metrics with an exception that names the font. An asset's bytes go
 * from FromAsset to FromJson, which checks the document's keys and types, fills gaps from the
 * default metrics and calls the constructor. The range checks sit in the constructor, so a font
 * made directly meets the same limits.
 */
#include "engine/ui/font.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/asset_bundle.h"

namespace ui {

namespace {

void Check(bool ok, const std::string& font, const char* what) {
  if (!ok) throw std::invalid_argument("Font " + font + ": " + what);
}

float Number(const nlohmann::json& doc, const char* key, float fallback, const std::string& font) {
  auto it = doc.find(key);
  if (it == doc.end()) return fallback;
  // A missing key falls back, but a key that is present with another type, null included, throws.
  Check(it->is_number(), font, (std::string(key) + " is not a number").c_str());
  return it->get<float>();
}

}  // namespace

Font::Font(std::string name, FontMetrics metrics) : name_(std::move(name)), metrics_(metrics) {
  const FontMetrics& m = metrics_;
  // Infinity would pass the lower bound alone, so finiteness is tested as well.
  Check(std::isfinite(m.narrowAdvance) && m.narrowAdvance >= 0, name_, "narrowAdvance must be 0 or more");
  Check(std::isfinite(m.wideAdvance) && m.wideAdvance >= 0, name_, "wideAdvance must be 0 or more");
  Check(std::isfinite(m.lineHeight) && m.lineHeight > 0, name_, "lineHeight must be above 0");
  Check(std::isfinite(m.ascent) && m.ascent >= 0 && m.ascent <= 1, name_, "ascent must lie in 0 .. 1");
}

std::shared_ptr<Font> Font::FromJson(std::string name, std::string_view json) {
  // With exceptions off, a parse error yields a discarded value, which is no object, so malformed
  // text fails in the next check too.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  Check(doc.is_object(), name, "the asset is not a font metrics document (a JSON object)");
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& k = it.key();
    Check(k == "format" || k == "narrowAdvance" || k == "wideAdvance" || k == "lineHeight" || k == "ascent",
          name, ("unknown key " + k).c_str());
  }
  // A document without a format counts as format 1.
  Check(Number(doc, "format", 1, name) == 1, name, "format must be 1");
  FontMetrics defaults;
  FontMetrics m{Number(doc, "narrowAdvance", defaults.narrowAdvance, name),
                Number(doc, "wideAdvance", defaults.wideAdvance, name),
                Number(doc, "lineHeight", defaults.lineHeight, name),
                Number(doc, "ascent", defaults.ascent, name)};
  return std::make_shared<Font>(std::move(name), m);
}

std::shared_ptr<Font> Font::FromAsset(const engine::BundleAsset& asset) {
  std::string name = asset.name();
  // Only the last extension goes: "a.b.font" becomes "a.b", while ".font" stays whole because its
  // dot comes first.
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return FromJson(std::move(name), asset.bytes());
}

const std::shared_ptr<Font>& Font::GetDefault() {
  static const std::shared_ptr<Font> font = std::make_shared<Font>(kDefaultName);
  return font;
}

}  // namespace ui
