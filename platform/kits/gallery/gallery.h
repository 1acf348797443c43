// The gallery kit: the device's media picker and image files read as
// textures. Main thread; the picker's answer comes on the main thread.
//
//   auto& gallery = kits::gallery::Gallery();
//   if (gallery.CanSelectMultipleMediaTypesFromGallery()) {
//     kits::gallery::Permission p = gallery.GetImageFromGallery(
//         [](std::optional<std::string> path) { ... }, "Select an image", "image/*");
//   }
//   std::shared_ptr<ui::Texture2D> tex = gallery.LoadImageAtPath(path);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class Texture2D;
}

namespace kits::gallery {

// The media permission state the picker call reports.
enum class Permission { Denied = 0, Granted = 1, ShouldAsk = 2 };
// "Denied", "Granted", "ShouldAsk".
std::string_view ToString(Permission permission);

// The picked file's path; none when the pick was cancelled.
using MediaPickCallback = std::function<void(std::optional<std::string> path)>;

class IGallery {
 public:
  virtual ~IGallery() = default;

  // Whether the picker can offer a choice among several media types.
  virtual bool CanSelectMultipleMediaTypesFromGallery() = 0;
  // Opens the picker for one image; the callback hears the outcome later.
  // With a permission other than Granted nothing opens and the callback is
  // never called.
  virtual Permission GetImageFromGallery(MediaPickCallback callback, const std::string& title,
                                         const std::string& mime) = 0;
  // The image file (PNG or JPEG) as a texture whose pixels can be read;
  // null when it cannot be read or decoded. maxSize <= 0: no limit.
  virtual std::shared_ptr<ui::Texture2D> LoadImageAtPath(const std::string& path, int maxSize = -1,
                                                         bool markTextureNonReadable = true,
                                                         bool generateMipmaps = true,
                                                         bool linearColorSpace = false) = 0;
};

// The process-wide kit: the local stand-in (kits/gallery/local_gallery.h).
IGallery& Gallery();

}  // namespace kits::gallery
