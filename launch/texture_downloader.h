// TextureDownloader: a FileDownloader for pictures. The engine decodes the
// body (PNG or JPEG) into a texture; the saved copy is written from the
// texture, as JPEG when the saved name ends in ".jpg" once every ".bytes" is
// taken out of it, else as PNG.
//
//   auto picture = std::make_shared<TextureDownloader>("https://cdn/face.jpg", "Faces/7.jpg.bytes");
//   picture->Download(onComplete, nullptr);
//   std::shared_ptr<ui::Sprite> sprite = picture->GetSprite();   // null before a success
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "launch/file_downloader.h"

namespace ui {
class Sprite;
class Texture2D;
}  // namespace ui

namespace ZuFramework {

class TextureDownloader : public FileDownloader {
 public:
  TextureDownloader(std::string url, std::string savePath)
      : FileDownloader(std::move(url), std::move(savePath)) {}

  // A texture request of GetURL.
  engine::WebRequest GetWebRequest() const override;
  // Keeps the decoded texture and writes the saved copy when there is none yet.
  void SaveData(const engine::WebRequest& request) override;
  // Drops the texture and the bytes.
  void Destroy() override;

  const std::shared_ptr<ui::Texture2D>& GetTexture() const { return _texture; }
  // A new sprite over the whole texture, pivot at its centre; null without a texture.
  std::shared_ptr<ui::Sprite> GetSprite() const;

  // ".jpg" or ".png": the format the saved copy of a file name is written in.
  static std::string SavedImageExtension(const std::string& fileName);

 private:
  std::shared_ptr<ui::Texture2D> _texture;
};

}  // namespace ZuFramework
