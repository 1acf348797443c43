#include "ui/font_manager.h"

#include "engine/ui/text.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

void FontManager::Awake() {
  s_instance = this;
}

void FontManager::OnDestroy() {
  ReleaseTable();
  *self_ = nullptr;
  if (s_instance == this) s_instance = nullptr;
}

void FontManager::Restart() {
  ReleaseTable();
}

void FontManager::ReleaseTable() {
  if (_asset) assetpkg::Release(_asset);
  _asset.reset();
  _fonts.reset();
}

void FontManager::LoadFonts(std::string path, std::function<void()> callback) {
  ZU_DCHECK_MAIN_THREAD();
  // The handle replaced lets go of its table; without this the first table
  // would stay loaded for the life of the process.
  if (_asset) assetpkg::Release(_asset);
  std::weak_ptr<FontManager*> self = self_;
  _asset = assetpkg::LoadAssetAsync<LocalizationFonts>(
      std::move(path), [self, callback = std::move(callback)](FontTableHandle& handle) {
        auto owner = self.lock();
        // Only the load still held decides the table: a replaced or released
        // one, or one whose component is gone, leaves it alone.
        if (owner && *owner && (*owner)->_asset.get() == &handle) (*owner)->_fonts = handle.asset();
        if (callback) callback();
      });
}

void FontManager::SetFont(ui::Text* text, std::string_view fontName) const {
  ZU_DCHECK_MAIN_THREAD();
  if (text == nullptr || fontName.empty() || !_fonts) return;
  if (auto font = _fonts->GetFont(fontName)) text->SetFont(std::move(font));
}

}  // namespace ZuFramework
