#include "kits/gallery/gallery_driver.h"

#include <stdexcept>
#include <utility>

namespace kits::gallery {

GalleryDriver::GalleryDriver(Answers answers) {
  // The check comes before the reset, so a refused second driver leaves the first one's picks and
  // log alone.
  if (s_live) throw std::logic_error("a GalleryDriver is already live");
  s_live = true;
  kit().ResetForTests();
  kit().answers_ = answers;
}

GalleryDriver::~GalleryDriver() {
  kit().ResetForTests();
  s_live = false;
}

void GalleryDriver::AnswerPick(std::string path, Delivery delivery) {
  Answer(std::move(path), delivery);
}

void GalleryDriver::CancelPick(Delivery delivery) {
  Answer(std::nullopt, delivery);
}

void GalleryDriver::Answer(std::optional<std::string> path, Delivery delivery) {
  if (delivery == Delivery::OtherThread) throw std::logic_error("the picker answers on the main thread");
  auto& picks = kit().pendingPicks_;
  if (picks.empty()) throw std::logic_error("no pick is open");
  MediaPickCallback callback = std::move(picks.front());
  picks.erase(picks.begin());
  Deliver(delivery, [generation = kit().generation_, callback = std::move(callback), path = std::move(path)] {
    // A reset before a posted answer runs changes generation_, and the answer is dropped.
    if (generation == kit().generation_) callback(path);
  });
}

}  // namespace kits::gallery
