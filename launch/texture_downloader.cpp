/*
 * Turns a downloaded picture into a texture and, on request, a sprite. SaveData keeps the decoded
 * texture in memory and writes a file only when a save path is set and no saved copy exists;
 * GetSprite covers that texture until Destroy drops it.
 */
#include "launch/texture_downloader.h"

#include <exception>
#include <filesystem>

#include "core/utility.h"
#include "engine/rect.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "engine/vector.h"

namespace ZuFramework {

engine::WebRequest TextureDownloader::GetWebRequest() const {
  return engine::WebRequest::GetTexture(GetURL());
}

std::string TextureDownloader::SavedImageExtension(const std::string& fileName) {
  std::string name = fileName;
  // Erasing can join the text around it into a new ".bytes", so the search restarts from the
  // front. "a.jpg.bytes" gives ".jpg", "a.bytes" gives ".png".
  for (auto at = name.find(".bytes"); at != std::string::npos; at = name.find(".bytes")) name.erase(at, 6);
  return std::filesystem::path(name).extension() == ".jpg" ? ".jpg" : ".png";
}

void TextureDownloader::SaveData(const engine::WebRequest& request) {
  const engine::WebTexture* decoded = request.texture();
  _texture = decoded != nullptr ? ui::Texture2D::FromWebTexture(*decoded) : nullptr;
  if (!_texture || _savePath.empty() || HasSavedCopy()) return;
  try {
    // Written through a temporary file renamed into place, as every whole-file write is.
    Utility::SaveTexture2D(_savePath, *_texture, SavedImageExtension(SavedFileName()));
  } catch (const std::exception& e) {
    // A failed write is only logged; the texture stays in memory for GetSprite.
    s_logger().Warn(ZuLogValues{"The downloaded picture cannot be saved:", _savePath, e.what()});
  }
}

void TextureDownloader::Destroy() {
  _texture.reset();
  _bytes.reset();
}

std::shared_ptr<ui::Sprite> TextureDownloader::GetSprite() const {
  if (!_texture) return nullptr;
  const engine::Rect whole{0, 0, static_cast<float>(_texture->width()),
                           static_cast<float>(_texture->height())};
  return ui::Sprite::Create(_texture, whole, engine::Vector2{0.5f, 0.5f});
}

}  // namespace ZuFramework
