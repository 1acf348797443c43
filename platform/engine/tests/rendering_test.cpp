// The rendering stand-in: shaders by name and materials of them, textures
// (pixels, upload, sampling, compressed descriptors, arrays and GPU copies),
// render textures and blits through a pass, the screen buffer read after the
// frame is drawn, and the per-frame draw log.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/graphics.h"
#include "engine/material.h"
#include "engine/mesh_filter.h"
#include "engine/screen.h"
#include "engine/shader.h"
#include "engine/texture.h"

namespace engine {
namespace {

class Rendering : public testing::Test {
 protected:
  Rendering() { Screen::SetResolution(40, 20); }
  ~Rendering() override {
    Shader::ResetForTests();
    ScreenBuffer::ResetForTests();
    Screen::ResetForTests();
  }
  Engine engine_{EngineOptions().WithFps(10)};
};

void ExpectNear(Color actual, Color expected, float tolerance = 1.5f / 255) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST_F(Rendering, ShadersByNameMakeMaterialsWithTheirQueueValuesAndKeywords) {
  EXPECT_EQ(Shader::Find("UI/GrayEffect"), nullptr);
  EXPECT_THROW(Material::Create(std::shared_ptr<Shader>{}), std::invalid_argument);
  auto shader = Shader::Register("UI/GrayEffect", {}, {{"_Color", "_TintColor"}, 3000});
  EXPECT_EQ(Shader::Find("UI/GrayEffect"), shader);
  auto m = Material::Create(shader);
  EXPECT_EQ(m->name(), "UI/GrayEffect");
  EXPECT_EQ(m->shader(), shader);
  EXPECT_EQ(m->renderQueue(), 3000);
  EXPECT_TRUE(m->HasProperty("_TintColor"));

  m->SetFloat("_Slider", 50);
  m->SetInt("_CenterCount", 20);
  m->SetVector("_Center", {1, 2, 0, 0});
  m->SetFloatArray("_CenterXList", {1, 2, 3});
  m->SetFloatArray("_CenterXList", {});  // no array of zero entries: left as it was
  m->EnableKeyword("LIGHTMAP_ON");
  m->EnableKeyword("LIGHTMAP_ON");
  auto copy = m->Copy();
  m->SetFloat("_Slider", 1);
  m->DisableKeyword("LIGHTMAP_ON");
  EXPECT_EQ(copy->GetFloat("_Slider"), 50);
  EXPECT_EQ(copy->GetInt("_CenterCount"), 20);
  EXPECT_EQ(copy->GetVector("_Center"), (Vector4{1, 2, 0, 0}));
  EXPECT_EQ(copy->GetFloatArray("_CenterXList"), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(copy->shaderKeywords(), (std::vector<std::string>{"LIGHTMAP_ON"}));
  EXPECT_FALSE(m->IsKeywordEnabled("LIGHTMAP_ON"));
}

TEST_F(Rendering, TexturePixelsUploadSamplingAndCompressedDescriptors) {
  Texture2D rgb(2, 1, TextureFormat::RGB24, false);
  rgb.SetPixel(0, 0, {255, 0, 0, 7});
  rgb.SetPixel(1, 0, {0, 0, 255, 7});
  EXPECT_EQ(rgb.GetPixel(0, 0), (Color32{255, 0, 0, 255}));  // RGB24 has no alpha
  ExpectNear(rgb.Sample(0.5f, 0.5f), {0, 0, 0, 1});          // not applied: the first upload, black
  rgb.Apply();
  struct Case {
    float u;
    Color expected;
  };
  for (Case c : {Case{0, {1, 0, 0, 1}}, Case{0.25f, {1, 0, 0, 1}}, Case{0.5f, {0.5f, 0, 0.5f, 1}},
                 Case{1, {0, 0, 1, 1}}, Case{7, {0, 0, 1, 1}}, Case{-3, {1, 0, 0, 1}}}) {
    ExpectNear(rgb.Sample(c.u, 0.5f), c.expected);
    ExpectNear(rgb.GetPixelBilinear(c.u, 0.5f), c.expected);
  }
  rgb.SetPixel(0, 0, {0, 255, 0, 255});  // not applied: the GPU copy still has red
  ExpectNear(rgb.Sample(0, 0), {1, 0, 0, 1});

  Texture2D etc(4, 4, TextureFormat::ETC2_RGB, true);
  EXPECT_FALSE(etc.hasPixels());
  EXPECT_EQ(etc.mipmapCount(), 3);
  EXPECT_THROW(etc.GetPixel(0, 0), std::logic_error);
  EXPECT_THROW(Texture2D(4, 4, TextureFormat::ARGB32, false), std::invalid_argument);
  EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
}

TEST_F(Rendering, ArraysAreFilledByCheckedGpuCopies) {
  EXPECT_THROW(Texture2DArray(8, 8, 0, TextureFormat::ETC2_RGB, false), std::invalid_argument);
  Texture2DArray array(8, 8, 2, TextureFormat::ETC2_RGB, false);
  Texture2D good(8, 8, TextureFormat::ETC2_RGB, false), small(4, 4, TextureFormat::ETC2_RGB, false),
      plain(8, 8, TextureFormat::RGB24, false), mipped(8, 8, TextureFormat::ETC2_RGB, true);
  struct Case {
    const char* what;
    const Texture* source;
    int sourceMip, slice;
    bool ok;
  };
  for (Case c : {Case{"size", &small, 0, 0, false}, Case{"format", &plain, 0, 0, false},
                 Case{"slice", &good, 0, 2, false}, Case{"mip", &good, 1, 0, false},
                 Case{"mip 0 of a mipped source", &mipped, 0, 1, true}, Case{"fits", &good, 0, 0, true}}) {
    if (c.ok) {
      Graphics::CopyTexture(*c.source, 0, c.sourceMip, array, c.slice, 0);
      EXPECT_EQ(array.sliceSource(c.slice), c.source) << c.what;
    } else {
      EXPECT_THROW(Graphics::CopyTexture(*c.source, 0, c.sourceMip, array, c.slice, 0), std::invalid_argument)
          << c.what;
    }
  }
  EXPECT_EQ(array.sliceSource(1), &mipped);
}

TEST_F(Rendering, BlitsRunTheMaterialPassOnEveryTargetTexel) {
  // Pass 0 halves red and adds the offset scale to blue; pass 1 copies.
  auto shader = Shader::Register(
      "Test/Passes", {[](const ShaderPassContext& c, float u, float v) {
                        Color s = c.Sample(u, v);
                        return Color{s.r * 0.5f, s.g, s.b + c.material.GetFloat("_OffsetScale") * 0.1f, s.a};
                      },
                      [](const ShaderPassContext& c, float u, float v) { return c.Sample(u, v); }});
  auto material = Material::Create(shader);
  material->SetFloat("_OffsetScale", 2);
  Texture2D source(4, 4, TextureFormat::RGBA32, false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel(x, y, {255, 255, 0, 255});
  source.Apply();
  auto rt = RenderTexture::GetTemporary(2, 2, 0);
  EXPECT_EQ(RenderTexture::temporariesInUse(), 1);
  Graphics::Blit(source, *rt, *material, 0);
  ExpectNear(rt->GetTexel(1, 1).ToColor(), {0.5f, 1, 0.2f, 1});
  Graphics::Blit(*rt, *rt, *material, 0);  // in place: reads the texels as they were
  ExpectNear(rt->GetTexel(0, 0).ToColor(), {0.25f, 1, 0.4f, 1});
  EXPECT_THROW(Graphics::Blit(source, *rt, *material, 2), std::out_of_range);
  Graphics::Blit(source, *rt);
  ExpectNear(rt->GetTexel(0, 1).ToColor(), {1, 1, 0, 1});
  RenderTexture::ReleaseTemporary(rt);
  EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
  EXPECT_EQ(RenderTexture::GetTemporary(2, 2, 0), rt);  // the pool hands it out again, cleared
  EXPECT_EQ(rt->GetTexel(0, 1), (Color32{0, 0, 0, 0}));
  RenderTexture::ReleaseTemporary(rt);
}

TEST_F(Rendering, TheScreenReadsBackOnceTheFrameIsDrawn) {
  ScreenBuffer::Fill({10, 20, 30, 255});
  ScreenBuffer::SetPixel(39, 19, {255, 0, 0, 255});
  Texture2D early(40, 20, TextureFormat::RGB24, false);
  {
    ConsoleCapture capture;
    early.ReadPixels({0, 0, 40, 20}, 0, 0);  // no frame drawn yet
    EXPECT_TRUE(capture.Contains(LogType::Error, "not drawn"));
  }
  Texture2D shot(40, 20, TextureFormat::RGB24, false);
  Texture2D part(4, 4, TextureFormat::RGBA32, false);
  bool read = false;
  engine_.AddFrameStep(FrameStepPoint::EndOfFrame, [&] {
    if (read) return;
    read = true;
    ConsoleCapture capture;
    shot.ReadPixels({0, 0, 40, 20}, 0, 0);
    part.ReadPixels({38, 18, 4, 4}, 1, 1);  // only (38..39, 18..19) exist
    EXPECT_FALSE(capture.Contains(LogType::Error, "not drawn"));
  });
  engine_.RunFrames(1);
  ASSERT_TRUE(read);
  EXPECT_EQ(shot.GetPixel(0, 0), (Color32{10, 20, 30, 255}));
  EXPECT_EQ(shot.GetPixel(39, 19), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(part.GetPixel(2, 2), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(part.GetPixel(3, 3), (Color32{0, 0, 0, 0}));  // outside the screen: untouched
  EXPECT_EQ(part.GetPixel(0, 0), (Color32{0, 0, 0, 0}));
  // An active render target is read instead of the screen.
  RenderTexture rt(2, 2, 0);
  rt.texels()[0] = {1, 2, 3, 4};
  RenderTexture::SetActive(&rt);
  part.ReadPixels({0, 0, 1, 1}, 0, 0);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(part.GetPixel(0, 0), (Color32{1, 2, 3, 4}));
}

TEST_F(Rendering, TheDrawLogHoldsThisFramesDrawsAndEnabledRenderersDrawThemselves) {
  auto mesh = Mesh::Box({1, 1, 1}, "Tile");
  auto material = Material::Create("Board");
  GameObject* tile = GameObject::Create("tile");
  tile->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  auto* renderer = tile->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(material);
  GameObject* bare = GameObject::Create("no filter");
  bare->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
  engine_.RunFrames(1);
  ASSERT_EQ(DrawLog::calls().size(), 1u);  // the one with a mesh
  EXPECT_EQ(DrawLog::calls()[0].kind, DrawCall::Kind::Mesh);
  EXPECT_EQ(DrawLog::calls()[0].mesh, mesh.get());
  EXPECT_EQ(DrawLog::calls()[0].material, material.get());

  std::vector<Matrix4x4> matrices(Graphics::kMaxInstances + 1, Matrix4x4::identity());
  EXPECT_THROW(Graphics::DrawMeshInstanced(*mesh, 0, *material, matrices.data(), 1024),
               std::invalid_argument);
  EXPECT_THROW(Graphics::DrawMeshInstanced(*mesh, 0, *material, matrices.data(), 0), std::invalid_argument);
  Graphics::DrawMeshInstanced(*mesh, 0, *material, matrices.data(), 1023);
  ASSERT_EQ(DrawLog::calls().size(), 2u);
  EXPECT_EQ(DrawLog::calls()[1].instanceCount, 1023);
  EXPECT_EQ(DrawLog::calls()[1].matrices, matrices.data());

  renderer->SetEnabled(false);
  engine_.RunFrames(1);  // emptied at the frame's start; the disabled renderer draws no more
  EXPECT_TRUE(DrawLog::calls().empty());
  renderer->SetEnabled(true);
  tile->SetActive(false);
  engine_.RunFrames(1);
  EXPECT_TRUE(DrawLog::calls().empty());
}

}  // namespace
}  // namespace engine
