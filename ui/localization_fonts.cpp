/*
 * Builds a font table from a JSON document and looks fonts up in it by name. FromJson checks the
 * whole document first, then loads the fonts one by one through the given loader, and any failure
 * abandons the table with an exception that names the source. LoadPackageFont is the loader that
 * reads from the asset package. Names and fonts are matched by position alone, so the order of
 * both lists matters.
 */
#include "ui/localization_fonts.h"

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "assetpkg/asset_package.h"

namespace ZuFramework {
namespace {

std::vector<std::string> TextList(const nlohmann::json& doc, const char* key, const std::string& where) {
  auto it = doc.find(key);
  if (it == doc.end()) throw std::invalid_argument(where + ": \"" + key + "\" is missing");
  if (!it->is_array()) throw std::invalid_argument(where + ": \"" + key + "\" is not a list");
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string())
      throw std::invalid_argument(where + ": \"" + key + "\" holds a value that is not a text");
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

LocalizationFonts::LocalizationFonts(std::vector<std::string> fontNames,
                                     std::vector<std::shared_ptr<ui::Font>> fonts)
    : _fontNames(std::move(fontNames)), _fonts(std::move(fonts)) {
  // GetFont uses an index into the names for the fonts as well, so unequal lengths must never get
  // past here.
  if (_fontNames.size() != _fonts.size()) {
    throw std::invalid_argument("a font table needs one font per name (" + std::to_string(_fontNames.size()) +
                                " names, " + std::to_string(_fonts.size()) + " fonts)");
  }
}

std::shared_ptr<LocalizationFonts> LocalizationFonts::FromJson(std::string_view json, std::string_view source,
                                                               const FontLoader& loadFont) {
  const std::string where(source);
  // With exceptions turned off, malformed text gives a discarded value, which is not an object
  // either, so the next check covers both cases.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object()) throw std::invalid_argument(where + ": not a JSON object");
  for (const auto& [key, value] : doc.items()) {
    if (key == "format") {
      // The key may be absent, but when present it must equal the number 1; the text "1" is
      // refused.
      if (value != 1) throw std::invalid_argument(where + ": \"format\" is not 1");
    } else if (key != "fontNames" && key != "fonts") {
      throw std::invalid_argument(where + ": unknown key \"" + key + "\"");
    }
  }
  std::vector<std::string> names = TextList(doc, "fontNames", where);
  std::vector<std::string> paths = TextList(doc, "fonts", where);
  // Checked before the loop so that a mismatched table loads no font and the error can name its
  // source.
  if (names.size() != paths.size()) {
    throw std::invalid_argument(where + ": " + std::to_string(names.size()) + " font names but " +
                                std::to_string(paths.size()) + " fonts");
  }
  std::vector<std::shared_ptr<ui::Font>> fonts;
  for (const auto& path : paths) {
    // Whatever the loader throws is rethrown as one exception type, with the table and the font
    // path put in front of the reason.
    try {
      fonts.push_back(loadFont(path));
    } catch (const std::exception& e) {
      throw std::invalid_argument(where + ": font " + path + ": " + e.what());
    }
    if (!fonts.back()) throw std::invalid_argument(where + ": font " + path + " did not load");
  }
  return std::make_shared<LocalizationFonts>(std::move(names), std::move(fonts));
}

std::shared_ptr<ui::Font> LocalizationFonts::LoadPackageFont(const std::string& fontPath) {
  auto asset = assetpkg::AssetPackage::LoadText(fontPath);
  if (!asset) throw std::invalid_argument("not in the asset package on this device");
  // Only the last extension is cut: "Fonts/Title.bold.json" gives the name "Title.bold".
  return ui::Font::FromJson(std::filesystem::path(fontPath).stem().string(), asset->bytes());
}

std::shared_ptr<ui::Font> LocalizationFonts::GetFont(std::string_view key) const {
  // When a name occurs twice, the font of the later entry cannot be reached by name.
  for (std::size_t i = 0; i < _fontNames.size(); ++i) {
    if (_fontNames[i] == key) return _fonts[i];
  }
  return nullptr;
}

}  // namespace ZuFramework
