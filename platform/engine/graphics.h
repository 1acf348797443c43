// The rendering stand-in's draws: meshes one by one or instanced (at most
// 1023 instances a call), blits through a material pass, GPU-side copies
// into texture arrays, and the per-frame draw log that tests read.
//
//   engine::Graphics::DrawMeshInstanced(*mesh, 0, *material, matrices.data(), count, &block);
//   engine::Graphics::Blit(*source, *target, *blurMaterial, 0);
//   for (const engine::DrawCall& call : engine::DrawLog::calls()) ...   // this frame's draws
//
// Every frame the log is emptied at its start (keeping its storage), and once
// LateUpdate and the canvas step are done the enabled mesh renderers on
// active objects draw, one call per material; from then on the frame counts
// as drawn (ScreenBuffer). Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/matrix4x4.h"

namespace engine {

class Material;
class MaterialPropertyBlock;
class Mesh;
class RenderTexture;
class Texture;
class Texture2DArray;

struct DrawCall {
  enum class Kind { Mesh, Instanced, Blit };
  Kind kind = Kind::Mesh;
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  const Material* material = nullptr;
  int instanceCount = 0;
  // Instanced: the caller's matrices (valid while the caller keeps them);
  // a single mesh: its matrix in `matrix`.
  const Matrix4x4* matrices = nullptr;
  Matrix4x4 matrix{};
  const MaterialPropertyBlock* properties = nullptr;
  int pass = -1;  // a blit's pass; -1: a plain copy
};

class DrawLog {
 public:
  // This frame's draws, in the order made.
  static const std::vector<DrawCall>& calls();
  static std::size_t drawCallCount() { return calls().size(); }
  // Empties the log keeping its storage (done at every frame's start).
  static void Clear();
};

class Graphics {
 public:
  static constexpr int kMaxInstances = 1023;

  // One draw of the mesh's sub-mesh with the material at that pose.
  static void DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, const Material& material, int subMesh = 0,
                       const MaterialPropertyBlock* properties = nullptr);
  // One draw of `count` instances (1 .. 1023; std::invalid_argument
  // otherwise and nothing is drawn). The matrices and the block are read,
  // not copied.
  static void DrawMeshInstanced(const Mesh& mesh, int subMesh, const Material& material,
                                const Matrix4x4* matrices, int count,
                                const MaterialPropertyBlock* properties = nullptr);

  // A scaled copy (bilinear) of the source into the target.
  static void Blit(const Texture& source, RenderTexture& target);
  // Every target texel coloured by the material's shader pass at its centre;
  // a pass the shader lacks is std::out_of_range and nothing is drawn.
  static void Blit(const Texture& source, RenderTexture& target, const Material& material, int pass);

  // A GPU-side copy of one slice and mip level into a slice of the array,
  // without reading texels back. The sizes and formats must match and the
  // slice and mips exist, else std::invalid_argument and nothing is copied.
  static void CopyTexture(const Texture& source, int sourceElement, int sourceMip, Texture2DArray& target,
                          int targetElement, int targetMip);

  // Hooks the frame of the running engine (done by every draw and by
  // enabled mesh renderers); the hook goes with the engine.
  static void EnsureFrameHooked();
};

}  // namespace engine
