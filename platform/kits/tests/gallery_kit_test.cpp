// The gallery kit's stand-in: the default cancel a frame later, the driver's
// answers, the permission and capability it reports, and image files read
// as textures.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/image_encoding.h"
#include "engine/ui/texture2d.h"
#include "fixtures/temp_folder.h"
#include "kits/gallery/gallery_driver.h"

namespace kits::gallery {
namespace {

// Exercises picking an image and loading one from disk. A pick gives its permission at once and
// its path later through the callback, which adds a line to answers; a tick or the driver decides
// when that happens. Loading takes no callback: it returns a texture, or null when the file cannot
// be read as an image. Each test builds its own driver, whose log also holds the arguments of the
// calls.
class GalleryKitTest : public ::testing::Test {
 protected:
  // Returns the permission at once; a pick that ends without a path is written as a cancelled
  // line, so it still counts as an answer.
  Permission Pick() {
    return Gallery().GetImageFromGallery(
        [this](std::optional<std::string> path) { answers.push_back(path.value_or("<cancelled>")); },
        "Select an image", "image/*");
  }
  engine::Engine engine_;
  std::vector<std::string> answers;
};

TEST_F(GalleryKitTest, WithoutADriverAPickIsCancelledInTheNextFrame) {
  GalleryDriver driver(Answers::Default);
  EXPECT_TRUE(Gallery().CanSelectMultipleMediaTypesFromGallery());
  EXPECT_EQ(Pick(), Permission::Granted);
  EXPECT_TRUE(answers.empty());
  engine_.Tick();
  EXPECT_EQ(answers, std::vector<std::string>{"<cancelled>"});
  EXPECT_EQ(driver.log().Last("GetImageFromGallery")->args,
            (std::vector<std::string>{"Select an image", "image/*"}));
}

TEST_F(GalleryKitTest, TheDriverAnswersOpenPicksOldestFirst) {
  GalleryDriver driver;
  Pick();
  Pick();
  EXPECT_EQ(driver.pendingPicks(), 2u);
  driver.AnswerPick("/photos/a.png");
  // The first pick already has its path, so this cancels the second, and its line waits for the
  // tick.
  driver.CancelPick(Delivery::NextFrame);
  EXPECT_EQ(answers, std::vector<std::string>{"/photos/a.png"});
  engine_.Tick();
  EXPECT_EQ(answers, (std::vector<std::string>{"/photos/a.png", "<cancelled>"}));
  EXPECT_THROW(driver.CancelPick(), std::logic_error);
}

TEST_F(GalleryKitTest, APermissionOtherThanGrantedOpensNothing) {
  GalleryDriver driver;
  driver.SetPermission(Permission::Denied);
  driver.SetCanSelectMultiple(false);
  EXPECT_FALSE(Gallery().CanSelectMultipleMediaTypesFromGallery());
  EXPECT_EQ(Pick(), Permission::Denied);
  EXPECT_EQ(driver.pendingPicks(), 0u);
  EXPECT_EQ(ToString(Permission::Denied), "Denied");
  EXPECT_EQ(ToString(Permission::ShouldAsk), "ShouldAsk");
  EXPECT_EQ(ToString(Permission::Granted), "Granted");
}

TEST_F(GalleryKitTest, LoadsImageFilesAsReadableTexturesAndRefusesOthers) {
  GalleryDriver driver;
  fixtures::TempFolder folder;
  std::vector<std::uint8_t> rgba;
  // Six pixels of four bytes fill the 3 by 2 image; red runs 0, 30, up to 150, so swapped or
  // flipped pixels would show in the comparison.
  for (int i = 0; i < 6; ++i) rgba.insert(rgba.end(), {std::uint8_t(i * 30), 1, 2, 255});
  fixtures::WriteFile(folder.path() / "photo.png", engine::EncodePng(3, 2, rgba));
  fixtures::WriteFile(folder.path() / "notes.txt", "not an image");

  auto texture = Gallery().LoadImageAtPath((folder.path() / "photo.png").string(), -1, false, true, false);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->rgba(), rgba);
  EXPECT_EQ(texture->name(), "photo");
  EXPECT_EQ(
      driver.log().Last("LoadImageAtPath")->args,
      (std::vector<std::string>{(folder.path() / "photo.png").string(), "-1", "false", "true", "false"}));
  // Neither a file with other content nor a missing one throws; both give null.
  EXPECT_EQ(Gallery().LoadImageAtPath((folder.path() / "notes.txt").string()), nullptr);
  EXPECT_EQ(Gallery().LoadImageAtPath((folder.path() / "missing.png").string()), nullptr);
}

}  // namespace
}  // namespace kits::gallery
