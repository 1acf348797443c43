// The local stand-in of the gallery kit, the process-wide kit of this build.
// Without a driver the picker can offer several media types, grants the
// permission and answers a cancel a frame later (a headless device has no
// pictures); images are read from the path given, at full size (maxSize
// larger than the image changes nothing; a smaller one is not applied), and
// stay readable (headless textures have no GPU copy or mipmaps).
//
//   kits::gallery::LocalGallery::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <cstdint>
#include <vector>

#include "kits/gallery/gallery.h"
#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"

namespace kits::gallery {

class GalleryDriver;

class LocalGallery final : public IGallery {
 public:
  static LocalGallery& Instance();

  bool CanSelectMultipleMediaTypesFromGallery() override { return canSelectMultiple_; }
  Permission GetImageFromGallery(MediaPickCallback callback, const std::string& title,
                                 const std::string& mime) override;
  std::shared_ptr<ui::Texture2D> LoadImageAtPath(const std::string& path, int maxSize,
                                                 bool markTextureNonReadable, bool generateMipmaps,
                                                 bool linearColorSpace) override;

  KitCallLog& log() { return log_; }

  // Several media types offered, permission granted, no pick open, empty
  // log, default answers.
  void ResetForTests();

 private:
  friend class GalleryDriver;

  Answers answers_ = Answers::Default;
  std::uint64_t generation_ = 0;
  KitCallLog log_;
  bool canSelectMultiple_ = true;
  Permission permission_ = Permission::Granted;
  std::vector<MediaPickCallback> pendingPicks_;  // the picks waiting for the driver, oldest first
};

}  // namespace kits::gallery
