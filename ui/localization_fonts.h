// LocalizationFonts: the font table, names and fonts as parallel lists, read
// from a ".fonttable" document of the asset package together with the fonts it
// names (docs/formats.md, "Package assets"); a kind of the typed loads.
//
//   auto handle = assetpkg::LoadAssetAsync<ZuFramework::LocalizationFonts>("Fonts/Main.fonttable", done);
//   std::shared_ptr<ui::Font> title = handle->asset()->GetFont("Title");   // first equal name; null: none
//
// Read-only once made; shared by whoever holds it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assetpkg/asset_handle.h"
#include "engine/ui/font.h"

namespace ZuFramework {

class LocalizationFonts {
 public:
  // Reads a font by its asset path; throws with the reason when it cannot.
  using FontLoader = std::function<std::shared_ptr<ui::Font>(const std::string& fontPath)>;

  // std::invalid_argument when the lists differ in length.
  LocalizationFonts(std::vector<std::string> fontNames, std::vector<std::shared_ptr<ui::Font>> fonts);

  // The table document; `source` names it in errors. Throws
  // std::invalid_argument with the reason (the whole table is refused).
  static std::shared_ptr<LocalizationFonts> FromJson(std::string_view json, std::string_view source,
                                                     const FontLoader& loadFont);
  // Fonts from the asset package, as font metrics documents named after their
  // files without the extension.
  static std::shared_ptr<ui::Font> LoadPackageFont(const std::string& fontPath);

  // The font at the position of the first name equal to key; null when no
  // name is equal.
  std::shared_ptr<ui::Font> GetFont(std::string_view key) const;

  const std::vector<std::string>& fontNames() const { return _fontNames; }
  const std::vector<std::shared_ptr<ui::Font>>& fonts() const { return _fonts; }

 private:
  std::vector<std::string> _fontNames;
  std::vector<std::shared_ptr<ui::Font>> _fonts;
};

}  // namespace ZuFramework

template <>
struct assetpkg::AssetKind<ZuFramework::LocalizationFonts> {
  static constexpr std::string_view kName = "LocalizationFonts";
  static constexpr std::string_view kEndings[] = {".fonttable"};
  static std::shared_ptr<ZuFramework::LocalizationFonts> Read(const std::string& assetPath,
                                                              std::string_view bytes) {
    return ZuFramework::LocalizationFonts::FromJson(bytes, assetPath,
                                                    &ZuFramework::LocalizationFonts::LoadPackageFont);
  }
};
