// Textures of the rendering stand-in: CPU pixels (RGBA32, RGB24) uploaded by
// Apply, compressed descriptors without pixels (ETC2 RGB), texture arrays
// filled by GPU-side copies, and render textures with the active target.
//
//   auto tex = std::make_shared<engine::Texture2D>(64, 32, engine::TextureFormat::RGB24, false);
//   tex->SetPixel(0, 0, {255, 0, 0, 255});   // the bottom-left pixel
//   tex->Apply();                            // blits and copies read what was applied
//   auto rt = engine::RenderTexture::GetTemporary(128, 128, 0);
//
// No GPU: "GPU" memory is a second copy of the pixels. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/material_property_block.h"
#include "engine/rect.h"

namespace engine {

struct WebTexture;

enum class TextureFormat { RGBA32, RGB24, ARGB32, ETC2_RGB };
std::string_view TextureFormatName(TextureFormat format);
// Compressed formats have no pixels on the CPU side.
bool IsCompressed(TextureFormat format);

class Texture {
 public:
  virtual ~Texture() = default;
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int mipmapCount() const { return mipmapCount_; }

  // What a shader reads at (u, v), bilinear with clamped addressing (texel
  // centres at (i + 0.5) / width). A texture without readable GPU pixels
  // (compressed, released) is std::logic_error.
  virtual Color Sample(float u, float v) const;
  // The GPU-side texels of mip 0 (slice 0 of an array), rows bottom to top;
  // null when there are none (not applied, compressed, released).
  virtual const std::vector<Color32>* GpuTexels() const = 0;

 protected:
  // Sizes below 1 are std::invalid_argument.
  Texture(int width, int height, TextureFormat format, bool mipChain);

 private:
  std::string name_;
  int width_, height_;
  TextureFormat format_;
  int mipmapCount_ = 1;
};

class Texture2D : public Texture {
 public:
  // RGBA32, no mips, transparent black.
  Texture2D(int width, int height);
  // rgba holds width * height * 4 bytes, rows top to bottom (as decoders
  // give them), else std::invalid_argument. RGBA32, applied.
  Texture2D(int width, int height, std::vector<std::uint8_t> rgba);
  // RGBA32 or RGB24 (transparent black, or black for RGB24), or a
  // compressed descriptor without pixels. ARGB32 is a render-texture format
  // (std::invalid_argument).
  Texture2D(int width, int height, TextureFormat format, bool mipChain);
  static std::shared_ptr<Texture2D> FromWebTexture(const WebTexture& texture);

  // CPU pixels as RGBA bytes, rows top to bottom (RGB24: alpha 255); empty
  // for a compressed texture.
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  bool hasPixels() const { return !rgba_.empty(); }

  // y counts from the bottom. Outside the texture: std::out_of_range; a
  // compressed texture: std::logic_error. RGB24 keeps alpha 255.
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 color);
  // The CPU pixels at (u, v): bilinear, clamped addressing.
  Color GetPixelBilinear(float u, float v) const;
  // Uploads the CPU pixels: what blits, copies and samples read from now on
  // (a new texture starts uploaded; applyCount counts the calls).
  void Apply();
  int applyCount() const { return applyCount_; }
  // Copies the source rectangle of the active render target (the screen
  // buffer when none is active) to (destX, destY) of the CPU pixels; the
  // parts outside either are left out. Apply to upload.
  void ReadPixels(Rect source, int destX, int destY);

 public:
  const std::vector<Color32>* GpuTexels() const override;

 private:
  std::size_t Offset(int x, int y) const;

  std::vector<std::uint8_t> rgba_;
  std::vector<Color32> gpu_;  // rows bottom to top; empty until applied
  int applyCount_ = 0;
};

// Slices of one size and format, filled by Graphics::CopyTexture.
class Texture2DArray : public Texture {
 public:
  // depth >= 1 (a texture array cannot have zero slices), else std::invalid_argument.
  Texture2DArray(int width, int height, int depth, TextureFormat format, bool mipChain);
  int depth() const { return depth_; }
  // The texture last copied into the slice (null: none); compressed slices
  // keep only that.
  const Texture* sliceSource(int slice) const;
  void SetSlice(int slice, const Texture& source, std::vector<Color32> texels);

 public:
  const std::vector<Color32>* GpuTexels() const override;

 private:
  int depth_;
  std::vector<const Texture*> sources_;
  std::vector<std::vector<Color32>> texels_;
};

class RenderTexture : public Texture {
 public:
  // ARGB32 (or RGBA32), transparent black; depthBits 0, 16 or 24.
  RenderTexture(int width, int height, int depthBits, TextureFormat format = TextureFormat::ARGB32);
  ~RenderTexture() override;
  int depth() const { return depthBits_; }

  // A render texture from the pool of that size and depth (a released one is
  // reused); hand it back with ReleaseTemporary.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  // Temporaries handed out and not yet given back.
  static int temporariesInUse();

  // Drops its GPU pixels; drawing into it again makes them anew (cleared).
  void Release();
  bool released() const { return texels_.empty(); }

  // The target that ReadPixels reads and draws go to; null: the screen.
  static RenderTexture* active();
  static void SetActive(RenderTexture* texture);

  Color32 GetTexel(int x, int y) const;
  // The texels to draw into (made anew after a release).
  std::vector<Color32>& texels();

 public:
  const std::vector<Color32>* GpuTexels() const override;

 private:
  int depthBits_;
  std::vector<Color32> texels_;  // rows bottom to top
  bool temporaryInUse_ = false;
  friend struct RenderTexturePool;
};

// The screen's last drawn frame: tests paint it, and reading it (ReadPixels
// with no active target) is meant for after the frame is drawn (end of
// frame); reading it before logs a console error and reads what is there.
class ScreenBuffer {
 public:
  // Screen::width() x Screen::height() texels, rows bottom to top; resized
  // (cleared to black) when the screen's size changed.
  static std::vector<Color32>& texels();
  static void Fill(Color32 color);
  static void SetPixel(int x, int y, Color32 color);
  static Color32 GetPixel(int x, int y);
  // True from the point the frame is drawn (after LateUpdate and the canvas
  // step) to the start of the next frame.
  static bool frameDrawn();
  static void ResetForTests();
};

}  // namespace engine
