#include "engine/image_encoding.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

std::vector<std::uint8_t> Decode(const std::string& bytes, int& w, int& h) {
  int channels = 0;
  stbi_uc* p = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                     static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (p == nullptr) return {};
  std::vector<std::uint8_t> out(p, p + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(p);
  return out;
}

TEST(ImageEncodingTest, PngKeepsEveryPixelAndJpegDecodesToTheSameSize) {
  const int w = 3, h = 2;
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < w * h; ++i)
    rgba.insert(rgba.end(), {std::uint8_t(i * 40), 200, 7, std::uint8_t(255 - i)});
  const std::string png = EncodePng(w, h, rgba);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  int dw = 0, dh = 0;
  EXPECT_EQ(Decode(png, dw, dh), rgba);
  EXPECT_EQ(dw, w);
  EXPECT_EQ(dh, h);

  const std::string jpg = EncodeJpeg(w, h, rgba, 90);
  EXPECT_EQ(static_cast<unsigned char>(jpg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpg[1]), 0xD8);
  EXPECT_EQ(Decode(jpg, dw, dh).size(), rgba.size());

  EXPECT_THROW(EncodePng(2, 2, rgba), std::invalid_argument);
  EXPECT_THROW(EncodeJpeg(0, 1, {}), std::invalid_argument);
}

TEST(ImageEncodingTest, DecodeImageReadsPngAndJpegAndRefusesOtherBytesWithTheReason) {
  const int w = 4, h = 3;
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {std::uint8_t(i * 20), 9, 250, 255});
  std::optional<DecodedImage> png = DecodeImage(EncodePng(w, h, rgba));
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, w);
  EXPECT_EQ(png->height, h);
  EXPECT_EQ(png->rgba, rgba);
  std::optional<DecodedImage> jpg = DecodeImage(EncodeJpeg(w, h, rgba));
  ASSERT_TRUE(jpg.has_value());
  EXPECT_EQ(jpg->rgba.size(), rgba.size());

  struct Case {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"GIF89a....", "Texture data is neither PNG nor JPEG"},
      {"", "Texture data is neither PNG nor JPEG"},
      {EncodePng(w, h, rgba).substr(0, 20), "Texture could not be decoded: "},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, &error).has_value());
    EXPECT_TRUE(error.starts_with(c.reason)) << error;
  }
  EXPECT_FALSE(DecodeImage("not an image").has_value());  // without a place for the reason
}

}  // namespace
}  // namespace engine
