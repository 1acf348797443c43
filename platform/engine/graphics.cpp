/*
 * Records draws in a per-frame log and carries out blits on texels in memory. Explicit draws and
 * the enabled renderers end up in the same list, held with the renderer list and screen buffer in
 * one process-wide FrameState. EnsureFrameHooked ties that state to the running engine: the log is
 * emptied at EarlyUpdate, and DrawRenderers adds the renderers' draws after LateUpdate. Log
 * entries hold plain pointers, so meshes, materials and property blocks must outlive the reading
 * of the log.
 */
#include "engine/graphics.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/screen.h"
#include "engine/shader.h"
#include "engine/texture.h"
#include "engine/transform.h"

namespace engine {

namespace {

struct FrameState {
  std::vector<DrawCall> calls;
  std::vector<MeshRenderer*> renderers;
  std::vector<Color32> screen;
  int screenWidth = 0, screenHeight = 0;
  bool frameDrawn = false;
  // The engine that already has the frame steps; comparing against it keeps them from being added
  // twice, which would draw each renderer twice.
  Engine* hooked = nullptr;
};

FrameState& State() {
  static auto* state = new FrameState;  // never destroyed: renderers may go at exit
  return *state;
}

void DrawRenderers() {
  // A renderer's draw can never enable or disable another, so the list is
  // walked as it stands.
  for (MeshRenderer* r : State().renderers) {
    if (!r->isActiveAndEnabled()) continue;
    auto* filter = r->gameObject()->GetComponent<MeshFilter>();
    if (filter == nullptr || filter->sharedMesh() == nullptr) continue;
    const Matrix4x4 pose = r->transform()->localToWorldMatrix();
    const auto& materials = r->materials();
    const MaterialPropertyBlock* block = r->HasPropertyBlock() ? &r->propertyBlock() : nullptr;
    // The material index doubles as the sub-mesh index, so an empty slot is skipped without
    // shifting the rest: materials {A, null, B} draw sub-meshes 0 and 2.
    for (std::size_t i = 0; i < materials.size(); ++i) {
      if (materials[i] != nullptr)
        Graphics::DrawMesh(*filter->sharedMesh(), pose, *materials[i], static_cast<int>(i), block);
    }
  }
  State().frameDrawn = true;
}

}  // namespace

void Graphics::EnsureFrameHooked() {
  Engine* engine = Engine::Current();
  FrameState& s = State();
  // An engine being disposed is refused, since its handler below clears hooked and a late draw
  // would otherwise hook it again. Without an engine draws are still logged, but no frame step
  // empties the log.
  if (engine == nullptr || engine->isDisposing() || engine == s.hooked) return;
  s.hooked = engine;
  engine->AddFrameStep(FrameStepPoint::EarlyUpdate, [] {
    DrawLog::Clear();
    State().frameDrawn = false;
  });
  engine->AddFrameStep(FrameStepPoint::AfterLateUpdate, &DrawRenderers);
  engine->disposing().Add([] {
    FrameState& st = State();
    // Reset so that the next engine is hooked afresh, even if it happens to be allocated at the
    // same address.
    st.hooked = nullptr;
    st.calls.clear();
    st.frameDrawn = false;
  });
}

// ---- Draw log

const std::vector<DrawCall>& DrawLog::calls() {
  return State().calls;
}

void DrawLog::Clear() {
  State().calls.clear();
}

// ---- Draws

void Graphics::DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, const Material& material, int subMesh,
                        const MaterialPropertyBlock* properties) {
  EnsureFrameHooked();
  DrawCall call;
  call.kind = DrawCall::Kind::Mesh;
  call.mesh = &mesh;
  call.subMesh = subMesh;
  call.material = &material;
  call.instanceCount = 1;
  call.matrix = matrix;
  call.properties = properties;
  State().calls.push_back(call);
}

void Graphics::DrawMeshInstanced(const Mesh& mesh, int subMesh, const Material& material,
                                 const Matrix4x4* matrices, int count,
                                 const MaterialPropertyBlock* properties) {
  // Checked before anything is logged; a count of 0 is an error, not an empty draw.
  if (count < 1 || count > kMaxInstances || matrices == nullptr)
    throw std::invalid_argument("DrawMeshInstanced: " + std::to_string(count) + " instances (1 to " +
                                std::to_string(kMaxInstances) + " a call)");
  EnsureFrameHooked();
  DrawCall call;
  call.kind = DrawCall::Kind::Instanced;
  call.mesh = &mesh;
  call.subMesh = subMesh;
  call.material = &material;
  call.instanceCount = count;
  call.matrices = matrices;
  call.properties = properties;
  State().calls.push_back(call);
}

namespace {

template <class F>
void FillTarget(RenderTexture& target, F&& colour) {
  std::vector<Color32>& texels = target.texels();
  const int w = target.width(), h = target.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Samples at texel centres: with a width of 4, x = 0 gives u = 0.125 and x = 3 gives 0.875.
      // Texels are stored row by row, so x = 2, y = 1 lands at index 6.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          colour(u, v).ToColor32();
    }
  }
}

// Called after the fill, so a blit that throws leaves no entry in the log.
void LogBlit(const Material* material, int pass) {
  DrawCall call;
  call.kind = DrawCall::Kind::Blit;
  call.material = material;
  call.pass = pass;
  State().calls.push_back(call);
}

}  // namespace

void Graphics::Blit(const Texture& source, RenderTexture& target) {
  EnsureFrameHooked();
  // Copying a texture onto itself would change nothing, so it returns without a log entry.
  if (&source == &target) return;
  source.Sample(0, 0);  // a source without pixels fails before the target changes
  FillTarget(target, [&](float u, float v) { return source.Sample(u, v); });
  LogBlit(nullptr, -1);
}

void Graphics::Blit(const Texture& source, RenderTexture& target, const Material& material, int pass) {
  EnsureFrameHooked();
  if (material.shader() == nullptr)
    throw std::invalid_argument("Blit: material '" + material.name() + "' has no shader");
  // Fetched before the fill, so an invalid pass throws while the target is still untouched.
  const Shader::Pass& run = material.shader()->pass(pass);
  source.Sample(0, 0);
  ShaderPassContext context{source, material, target.width(), target.height()};
  // Without the copy, a pass that samples neighbouring texels, as a blur does, would read some
  // that this same fill has already overwritten.
  if (&source == &target) {
    // Reading and writing one texture: the pass reads the texels as they were.
    RenderTexture copy(target.width(), target.height(), 0, target.format());
    copy.texels() = target.texels();
    ShaderPassContext fromCopy{copy, material, target.width(), target.height()};
    FillTarget(target, [&](float u, float v) { return run(fromCopy, u, v); });
  } else {
    FillTarget(target, [&](float u, float v) { return run(context, u, v); });
  }
  LogBlit(&material, pass);
}

void Graphics::CopyTexture(const Texture& source, int sourceElement, int sourceMip, Texture2DArray& target,
                           int targetElement, int targetMip) {
  // Throws on each use, so the checks below work as guards and the target is not touched until all
  // of them pass.
  auto fail = [&](const std::string& why) {
    throw std::invalid_argument("CopyTexture: '" + source.name() + "' into '" + target.name() + "': " + why);
  };
  if (source.width() != target.width() || source.height() != target.height())
    fail(std::to_string(source.width()) + " x " + std::to_string(source.height()) + " into " +
         std::to_string(target.width()) + " x " + std::to_string(target.height()));
  if (source.format() != target.format())
    fail(std::string(TextureFormatName(source.format())) + " into " +
         std::string(TextureFormatName(target.format())));
  if (sourceElement != 0) fail("source element " + std::to_string(sourceElement));
  if (sourceMip < 0 || sourceMip >= source.mipmapCount() || targetMip < 0 ||
      targetMip >= target.mipmapCount())
    fail("mip level " + std::to_string(sourceMip) + " into " + std::to_string(targetMip));
  if (targetElement < 0 || targetElement >= target.depth()) fail("slice " + std::to_string(targetElement));
  const std::vector<Color32>* texels = source.GpuTexels();
  // The conditional yields a temporary vector, so SetSlice gets a copy of the texels, or an empty
  // vector when GpuTexels returns null.
  target.SetSlice(targetElement, source, texels != nullptr ? *texels : std::vector<Color32>{});
}

// ---- Mesh renderers in the frame

void MeshRenderer::OnEnable() {
  Graphics::EnsureFrameHooked();
  // No test for duplicates: the list relies on OnEnable and OnDisable alternating, which
  // enabledCalled_ ensures in GameObject.
  State().renderers.push_back(this);
}

void MeshRenderer::OnDisable() {
  std::erase(State().renderers, this);
}

MeshRenderer::~MeshRenderer() {
  // Covers a renderer destroyed without OnDisable, which would leave a dangling pointer for
  // DrawRenderers; if it is already gone, nothing happens.
  std::erase(State().renderers, this);
}

const std::vector<MeshRenderer*>& MeshRenderer::enabledRenderers() {
  return State().renderers;
}

// ---- Screen buffer

std::vector<Color32>& ScreenBuffer::texels() {
  Graphics::EnsureFrameHooked();
  FrameState& s = State();
  // A change of screen size discards the old picture and refills with opaque black. Negative sizes
  // count as 0, and the cast before multiplying keeps large sizes from overflowing int.
  if (s.screenWidth != Screen::width() || s.screenHeight != Screen::height()) {
    s.screenWidth = Screen::width();
    s.screenHeight = Screen::height();
    s.screen.assign(static_cast<std::size_t>(std::max(0, s.screenWidth)) *
                        static_cast<std::size_t>(std::max(0, s.screenHeight)),
                    Color32{0, 0, 0, 255});
  }
  return s.screen;
}

void ScreenBuffer::Fill(Color32 color) {
  // The first texels() call does any resizing and the second finds the size unchanged, so both
  // iterators belong to the same storage.
  std::fill(texels().begin(), texels().end(), color);
}

void ScreenBuffer::SetPixel(int x, int y, Color32 color) {
  // Comes before the bounds check because it brings screenWidth and screenHeight up to date.
  std::vector<Color32>& t = texels();
  if (x < 0 || y < 0 || x >= State().screenWidth || y >= State().screenHeight)
    throw std::out_of_range("ScreenBuffer: pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  t[static_cast<std::size_t>(y) * static_cast<std::size_t>(State().screenWidth) +
    static_cast<std::size_t>(x)] = color;
}

Color32 ScreenBuffer::GetPixel(int x, int y) {
  const std::vector<Color32>& t = texels();
  if (x < 0 || y < 0 || x >= State().screenWidth || y >= State().screenHeight)
    throw std::out_of_range("ScreenBuffer: pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  return t[static_cast<std::size_t>(y) * static_cast<std::size_t>(State().screenWidth) +
           static_cast<std::size_t>(x)];
}

bool ScreenBuffer::frameDrawn() {
  return State().frameDrawn;
}

void ScreenBuffer::ResetForTests() {
  FrameState& s = State();
  s.screen.clear();
  // A zero size makes the next texels() call rebuild the buffer in black for any non-empty screen.
  // The draw log, the renderers and the engine hook are kept.
  s.screenWidth = s.screenHeight = 0;
  s.frameDrawn = false;
}

}  // namespace engine
