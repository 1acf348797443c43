// FontManager: the UI kit's font component, added eighth by the launch. It
// loads the font table from the asset package, applies its fonts to texts by
// name, and lets go of the table on a game restart and when it is destroyed.
//
//   FontManager::Instance()->LoadFonts("Fonts/Main.fonttable", [] { /* table loaded, or none */ });
//   FontManager::Instance()->SetFont(label, "Title");   // nothing without a table or a name
//
// The callbacks are host functions; the UI kit's script registration wraps a
// Lua function into one. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "assetpkg/asset_handle.h"
#include "core/zu_component.h"
#include "ui/localization_fonts.h"

namespace ui {
class Text;
}

namespace ZuFramework {

class FontManager : public ZuComponent {
 public:
  using FontTableHandle = assetpkg::AssetHandle<LocalizationFonts>;

  // The component the engine woke last; null before.
  static FontManager* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;
  // Releases the font-table handle it holds and forgets the font table.
  void Restart() override;

  // Starts loading the font table at path, releasing the handle kept before.
  // When the load ends the table is the loaded one (none when nothing of the
  // kind was loaded) and the callback runs once, whatever the outcome (also
  // after a restart or the component's destruction; then the table is left alone).
  void LoadFonts(std::string path, std::function<void()> callback);
  // Gives the text the table's font of that name; nothing happens without a
  // text, a name, a table or a font of that name.
  void SetFont(ui::Text* text, std::string_view fontName) const;

  const std::shared_ptr<FontTableHandle>& asset() const { return _asset; }
  const std::shared_ptr<LocalizationFonts>& fonts() const { return _fonts; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  void ReleaseTable();

  std::shared_ptr<FontTableHandle> _asset;
  std::shared_ptr<LocalizationFonts> _fonts;
  // Shared with the loads' completions, which outlive a destroyed component.
  std::shared_ptr<FontManager*> self_ = std::make_shared<FontManager*>(this);

  static inline FontManager* s_instance = nullptr;
};

}  // namespace ZuFramework
