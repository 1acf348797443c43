/*
 * Keeps texture pixels in memory and samples them in software. Texture2D holds editable bytes with
 * the top row first and a second copy with the bottom row first; Apply refreshes that copy, so
 * edits reach Sample only after Apply. Each texture type hands its sampled texels out through
 * GpuTexels, where null means there is nothing to read. Render textures allocate on demand, and
 * the one set as active, or else the screen, is the source for ReadPixels. Temporary render
 * textures come from a shared pool and must be released before they can be reused.
 */
#include "engine/texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/console.h"
#include "engine/graphics.h"
#include "engine/screen.h"
#include "engine/web_request.h"

namespace engine {

namespace {

void RequireSize(const char* what, int width, int height) {
  if (width < 1 || height < 1)
    throw std::invalid_argument(std::string(what) + ": size " + std::to_string(width) + " x " +
                                std::to_string(height));
}

// Counts the levels from full size down to 1 by halving the larger side, rounding down: 256 x 64
// gives 9, and 5 x 3 gives 3 (5, 2, 1).
int MipCount(int width, int height, bool mipChain) {
  if (!mipChain) return 1;
  int n = 1;
  for (int size = std::max(width, height); size > 1; size /= 2) ++n;
  return n;
}

// Bilinear, clamped addressing, texel centres at (i + 0.5) / size; texel(x, y)
// reads one texel inside the texture.
template <class TexelAt>
Color BilinearOf(int width, int height, float u, float v, TexelAt texel) {
  // The half texel shifts from edges to centres. With width 4, u = 0.5 gives 1.5, an equal mix of
  // texels 1 and 2; u = 0 gives -0.5, where both neighbours clamp to texel 0 and yield the plain
  // edge colour.
  float fx = u * static_cast<float>(width) - 0.5f, fy = v * static_cast<float>(height) - 0.5f;
  // A NaN or infinite coordinate falls back to 0, because converting it to int would be undefined.
  if (!std::isfinite(fx)) fx = 0;
  if (!std::isfinite(fy)) fy = 0;
  // floor and not a plain cast, which would round -0.5 up to 0 and make the weight negative.
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  auto at = [&](int x, int y) {
    return texel(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1)).ToColor();
  };
  const Color bottom = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
  const Color top = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
  return bottom * (1 - ty) + top * ty;
}

// Expects rows stored one after another, starting with the row at v = 0.
Color Bilinear(const std::vector<Color32>& texels, int width, int height, float u, float v) {
  return BilinearOf(width, height, u, v, [&](int x, int y) {
    return texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  });
}

}  // namespace

std::string_view TextureFormatName(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA32:
      return "RGBA32";
    case TextureFormat::RGB24:
      return "RGB24";
    case TextureFormat::ARGB32:
      return "ARGB32";
    case TextureFormat::ETC2_RGB:
      return "ETC2_RGB";
  }
  return "unknown";
}

bool IsCompressed(TextureFormat format) {
  return format == TextureFormat::ETC2_RGB;
}

// ---- Texture

Texture::Texture(int width, int height, TextureFormat format, bool mipChain)
    : width_(width), height_(height), format_(format), mipmapCount_(MipCount(width, height, mipChain)) {
  // Runs after the member initialisers, so MipCount has already seen the unchecked size; its loop
  // simply does not run when the larger side is below 2.
  RequireSize("Texture", width, height);
}

Color Texture::Sample(float u, float v) const {
  const std::vector<Color32>* texels = GpuTexels();
  // This is the case for a compressed texture or a render texture whose texels were released.
  if (texels == nullptr || texels->empty())
    throw std::logic_error("Texture '" + name_ + "' has no readable pixels (" +
                           std::string(TextureFormatName(format_)) + ")");
  return Bilinear(*texels, width_, height_, u, v);
}

// ---- Texture2D

Texture2D::Texture2D(int width, int height) : Texture2D(width, height, TextureFormat::RGBA32, false) {}

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
    : Texture(width, height, TextureFormat::RGBA32, false), rgba_(std::move(rgba)) {
  // The base constructor has already refused sizes below 1, so the conversions to an unsigned type
  // cannot wrap.
  if (rgba_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    throw std::invalid_argument("Texture2D: " + std::to_string(rgba_.size()) + " bytes for " +
                                std::to_string(width) + " x " + std::to_string(height) + " pixels");
  Apply();
  // The count covers only calls made after construction.
  applyCount_ = 0;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height, format, mipChain) {
  if (format == TextureFormat::ARGB32)
    throw std::invalid_argument("Texture2D: ARGB32 is a render-texture format");
  // A compressed texture keeps no bytes. The empty rgba_ is the mark by which the other methods
  // recognise it.
  if (IsCompressed(format)) return;
  rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  // RGB24 has no alpha, so the fourth byte of each pixel is held at 255, here and in SetPixel.
  if (format == TextureFormat::RGB24)
    for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
  Apply();  // a new texture exists on the GPU too, with its first pixels
  applyCount_ = 0;
}

// Copies the pixels, so the result does not depend on the web texture's lifetime.
std::shared_ptr<Texture2D> Texture2D::FromWebTexture(const WebTexture& texture) {
  return std::make_shared<Texture2D>(texture.width, texture.height, texture.rgba);
}

// Pixel y counts from the bottom while the bytes start with the top row, so the row is flipped. In
// a 5 x 3 texture, pixel (1, 0) lies in row 2, at byte (2 * 5 + 1) * 4 = 44.
std::size_t Texture2D::Offset(int x, int y) const {
  if (rgba_.empty()) throw std::logic_error("Texture2D '" + name() + "': a compressed texture has no pixels");
  if (x < 0 || y < 0 || x >= width() || y >= height())
    throw std::out_of_range("Texture2D: pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  std::size_t row = static_cast<std::size_t>(height() - 1 - y);
  return (row * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)) * 4;
}

Color32 Texture2D::GetPixel(int x, int y) const {
  std::size_t at = Offset(x, y);
  return {rgba_[at], rgba_[at + 1], rgba_[at + 2], rgba_[at + 3]};
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
  std::size_t at = Offset(x, y);
  rgba_[at] = color.r;
  rgba_[at + 1] = color.g;
  rgba_[at + 2] = color.b;
  rgba_[at + 3] = format() == TextureFormat::RGB24 ? 255 : color.a;
}

// Reads the editable bytes, so it sees changes that Apply has not yet passed on, unlike Sample.
Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (rgba_.empty()) throw std::logic_error("Texture2D '" + name() + "': a compressed texture has no pixels");
  return BilinearOf(width(), height(), u, v, [this](int x, int y) { return GetPixel(x, y); });
}

void Texture2D::Apply() {
  // Counted even for a compressed texture, which has nothing to copy.
  ++applyCount_;
  if (rgba_.empty()) return;
  gpu_.resize(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()));
  // GetPixel flips the rows, so the copy starts with the bottom row, as sampling expects.
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x)
      gpu_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)] =
          GetPixel(x, y);
}

const std::vector<Color32>* Texture2D::GpuTexels() const {
  return gpu_.empty() ? nullptr : &gpu_;
}

// Copies a rectangle, rounded to whole pixels, from the active render texture or the screen. It
// changes only the editable bytes, so Apply must follow before Sample shows them.
void Texture2D::ReadPixels(Rect source, int destX, int destY) {
  if (rgba_.empty()) throw std::logic_error("Texture2D '" + name() + "': a compressed texture has no pixels");
  RenderTexture* target = RenderTexture::active();
  // Only reports the problem; the copy still goes ahead with whatever the screen buffer holds.
  if (target == nullptr && !ScreenBuffer::frameDrawn())
    Console::Error("ReadPixels was called to read the screen while the frame is not drawn yet");
  const int sx = static_cast<int>(std::lround(source.x)), sy = static_cast<int>(std::lround(source.y));
  const int w = static_cast<int>(std::lround(source.width)), h = static_cast<int>(std::lround(source.height));
  const int fromWidth = target != nullptr ? target->width() : Screen::width();
  const int fromHeight = target != nullptr ? target->height() : Screen::height();
  const std::vector<Color32>& from = target != nullptr ? target->texels() : ScreenBuffer::texels();
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      int fx = sx + i, fy = sy + j, tx = destX + i, ty = destY + j;
      // Pixels outside the source or the destination are skipped one by one, not shifted: with
      // destX = -2 the first two columns are dropped and the third lands at x = 0.
      if (fx < 0 || fy < 0 || fx >= fromWidth || fy >= fromHeight) continue;
      if (tx < 0 || ty < 0 || tx >= width() || ty >= height()) continue;
      SetPixel(tx, ty,
               from[static_cast<std::size_t>(fy) * static_cast<std::size_t>(fromWidth) +
                    static_cast<std::size_t>(fx)]);
    }
  }
}

// ---- Texture2DArray

Texture2DArray::Texture2DArray(int width, int height, int depth, TextureFormat format, bool mipChain)
    : Texture(width, height, format, mipChain), depth_(depth) {
  if (depth < 1)
    throw std::invalid_argument("Texture2DArray: " + std::to_string(depth) +
                                " slices (a texture array needs at least one)");
  sources_.assign(static_cast<std::size_t>(depth), nullptr);
  texels_.resize(static_cast<std::size_t>(depth));
}

const Texture* Texture2DArray::sliceSource(int slice) const {
  return slice >= 0 && slice < depth_ ? sources_[static_cast<std::size_t>(slice)] : nullptr;
}

// Stores the address of the source without owning it, so the source must outlive any use of
// sliceSource. The texels must cover width x height, because sampling indexes them by that size.
void Texture2DArray::SetSlice(int slice, const Texture& source, std::vector<Color32> texels) {
  if (slice < 0 || slice >= depth_) throw std::out_of_range("Texture2DArray: slice " + std::to_string(slice));
  sources_[static_cast<std::size_t>(slice)] = &source;
  texels_[static_cast<std::size_t>(slice)] = std::move(texels);
}

const std::vector<Color32>* Texture2DArray::GpuTexels() const {
  // Sampling reads the first slice only. The constructor demands at least one slice, so front() is
  // valid.
  return texels_.front().empty() ? nullptr : &texels_.front();
}

// ---- RenderTexture

struct RenderTexturePool {
  static std::vector<std::shared_ptr<RenderTexture>>& All() {
    static auto* pool = new std::vector<std::shared_ptr<RenderTexture>>;  // never destroyed: used at exit
    return *pool;
  }
};

namespace {
// Not an owning pointer; the destructor and ReleaseTemporary clear it when it points to their
// texture.
RenderTexture* g_active = nullptr;
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format)
    : Texture(width, height, format, false), depthBits_(depthBits) {
  if (format != TextureFormat::ARGB32 && format != TextureFormat::RGBA32)
    throw std::invalid_argument("RenderTexture: format " + std::string(TextureFormatName(format)));
  if (depthBits != 0 && depthBits != 16 && depthBits != 24)
    throw std::invalid_argument("RenderTexture: depth " + std::to_string(depthBits));
  // Called for its effect: it allocates the texels, all zero.
  texels();
}

RenderTexture::~RenderTexture() {
  if (g_active == this) g_active = nullptr;
}

// Reuses a free pooled texture only if width, height and depth match exactly; otherwise it adds a
// new one to the pool.
std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
  for (const auto& rt : RenderTexturePool::All()) {
    if (!rt->temporaryInUse_ && rt->width() == width && rt->height() == height &&
        rt->depthBits_ == depthBits) {
      rt->temporaryInUse_ = true;
      // Clears what the former user left behind. texels() also allocates again if the memory had
      // been released.
      std::fill(rt->texels().begin(), rt->texels().end(), Color32{0, 0, 0, 0});
      return rt;
    }
  }
  auto rt = std::make_shared<RenderTexture>(width, height, depthBits);
  rt->temporaryInUse_ = true;
  // The pool holds its own reference, so dropping the caller's pointer does not free the texture
  // or make it available again; only ReleaseTemporary does the latter.
  RenderTexturePool::All().push_back(rt);
  return rt;
}

// Returns the texture to the pool with its memory kept. Null is ignored, and a texture from
// outside the pool is reported as an error and left unchanged.
void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (texture == nullptr) return;
  for (const auto& rt : RenderTexturePool::All()) {
    if (rt == texture) {
      if (g_active == rt.get()) g_active = nullptr;
      rt->temporaryInUse_ = false;
      return;
    }
  }
  Console::Error("RenderTexture.ReleaseTemporary: not a temporary render texture");
}

int RenderTexture::temporariesInUse() {
  int n = 0;
  for (const auto& rt : RenderTexturePool::All()) n += rt->temporaryInUse_ ? 1 : 0;
  return n;
}

// Gives up the texels but keeps the size. Until texels() allocates them again as zeros, GetTexel
// returns zeros and Sample throws.
void RenderTexture::Release() {
  texels_.clear();
  texels_.shrink_to_fit();
}

RenderTexture* RenderTexture::active() {
  return g_active;
}

void RenderTexture::SetActive(RenderTexture* texture) {
  g_active = texture;
}

Color32 RenderTexture::GetTexel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height())
    throw std::out_of_range("RenderTexture: texel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  if (texels_.empty()) return {0, 0, 0, 0};
  return texels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) +
                 static_cast<std::size_t>(x)];
}

std::vector<Color32>& RenderTexture::texels() {
  if (texels_.empty())
    texels_.assign(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()),
                   Color32{0, 0, 0, 0});
  return texels_;
}

// Never allocates, unlike texels(), so a released texture gives null here.
const std::vector<Color32>* RenderTexture::GpuTexels() const {
  return texels_.empty() ? nullptr : &texels_;
}

}  // namespace engine
