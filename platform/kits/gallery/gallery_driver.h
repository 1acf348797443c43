// GalleryDriver: a test's hold on the gallery kit: what the picker offers,
// the permission it reports, and the user's answer to an open pick.
//
//   kits::gallery::GalleryDriver gallery;     // held answers; resets the stand-in
//   gallery.AnswerPick(photoPath);            // the oldest open pick gets the file
//   gallery.CancelPick(kits::Delivery::NextFrame);
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "kits/gallery/local_gallery.h"

namespace kits::gallery {

// One driver at a time; made and ended, it resets the stand-in. While it
// lives a pick waits for AnswerPick or CancelPick unless made with
// Answers::Default.
class GalleryDriver {
 public:
  explicit GalleryDriver(Answers answers = Answers::Held);
  ~GalleryDriver();
  GalleryDriver(const GalleryDriver&) = delete;
  GalleryDriver& operator=(const GalleryDriver&) = delete;

  // Call names: "GetImageFromGallery" (title, mime), "LoadImageAtPath" (path,
  // max size, non-readable, mipmaps, linear). The capability query is not logged.
  const KitCallLog& log() const { return kit().log(); }

  void SetCanSelectMultiple(bool can) { kit().canSelectMultiple_ = can; }
  void SetPermission(Permission permission) { kit().permission_ = permission; }
  std::size_t pendingPicks() const { return kit().pendingPicks_.size(); }

  // The oldest open pick ends with the file, or cancelled (main-thread
  // answers: Now or NextFrame); std::logic_error when no pick is open.
  void AnswerPick(std::string path, Delivery delivery = Delivery::Now);
  void CancelPick(Delivery delivery = Delivery::Now);

 private:
  void Answer(std::optional<std::string> path, Delivery delivery);
  static LocalGallery& kit() { return LocalGallery::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::gallery
