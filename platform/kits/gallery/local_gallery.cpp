/*
 * Plays the picker and the image loading in memory. A pick either joins pendingPicks_, to be
 * answered by the driver, or posts its own cancel for the next frame; a load takes the file's
 * bytes through the decoder into a texture. Both log their arguments first, so refused picks and
 * failed loads show in the log too.
 */
#include "kits/gallery/local_gallery.h"

#include <filesystem>
#include <utility>

#include "engine/image_encoding.h"
#include "engine/read_whole_file.h"
#include "engine/ui/texture2d.h"

namespace kits::gallery {

std::string_view ToString(Permission permission) {
  switch (permission) {
    case Permission::Denied:
      return "Denied";
    case Permission::Granted:
      return "Granted";
    case Permission::ShouldAsk:
      return "ShouldAsk";
  }
  // Reached only with a value outside the enum, such as a cast integer.
  return "Denied";
}

IGallery& Gallery() {
  return LocalGallery::Instance();
}

LocalGallery& LocalGallery::Instance() {
  static LocalGallery instance;
  return instance;
}

Permission LocalGallery::GetImageFromGallery(MediaPickCallback callback, const std::string& title,
                                             const std::string& mime) {
  log_.Record("GetImageFromGallery", {title, mime});
  // An empty callback is stopped here with the refused ones, since calling an empty std::function
  // throws.
  if (permission_ != Permission::Granted || !callback) return permission_;
  if (answers_ == Answers::Held) {
    pendingPicks_.push_back(std::move(callback));
    return permission_;
  }
  Deliver(Delivery::NextFrame, [this, generation = generation_, callback = std::move(callback)] {
    // Clearing pendingPicks_ cannot reach a cancel already posted, but this comparison does:
    // posted at generation 3 and reset to 4, it runs nothing.
    if (generation == generation_) callback(std::nullopt);
  });
  return permission_;
}

std::shared_ptr<ui::Texture2D> LocalGallery::LoadImageAtPath(const std::string& path, int maxSize,
                                                             bool markTextureNonReadable,
                                                             bool generateMipmaps, bool linearColorSpace) {
  log_.Record("LoadImageAtPath", {path, std::to_string(maxSize), FlagText(markTextureNonReadable),
                                  FlagText(generateMipmaps), FlagText(linearColorSpace)});
  std::optional<std::string> bytes = engine::ReadWholeFile(path);
  if (!bytes) return nullptr;
  std::optional<engine::DecodedImage> image = engine::DecodeImage(*bytes);
  if (!image) return nullptr;
  auto texture = std::make_shared<ui::Texture2D>(image->width, image->height, std::move(image->rgba));
  // Named after the file without its folder and last extension: "photos/cat.png" gives "cat".
  texture->SetName(std::filesystem::path(path).stem().string());
  return texture;
}

void LocalGallery::ResetForTests() {
  // Raised and not set back to zero, because a repeated number would let an old posted answer
  // through.
  ++generation_;
  answers_ = Answers::Default;
  log_.Clear();
  canSelectMultiple_ = true;
  permission_ = Permission::Granted;
  pendingPicks_.clear();
}

}  // namespace kits::gallery
