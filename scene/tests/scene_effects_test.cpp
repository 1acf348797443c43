// The scene effects: the shake's offsets and exact return (also restarted
// mid-shake), the merge light's base points, the texture toolbox (combine by
// alpha, resize, blur to 128 x 128), and the blur panel end to end through
// the asset package's typed load, the end of the frame, the grey material,
// the fade, removal on disable and release on destroy.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "assetpkg/asset_handle.h"
#include "assetpkg/asset_package.h"
#include "assetpkg/content_hash.h"
#include "di/type_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/graphics.h"
#include "engine/register.h"
#include "engine/shader.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/register.h"
#include "fixtures/temp_folder.h"
#include "fixtures/ui_scene.h"
#include "scene/scene_effects.h"

namespace ZuFramework {
namespace {

using engine::Color;
using engine::Color32;
using engine::Vector3;

// Shaders are registered globally by name, so both fixtures call this on the way in and reset the
// registrations on the way out.
void RegisterBlurShaders() {
  // A separable box blur: pass 0 horizontal, pass 1 vertical, over
  // "_OffsetScale" texels either side.
  auto pass = [](bool horizontal) {
    // The flag is captured by value because the returned function is kept by the shader and runs
    // long after pass has returned.
    return [horizontal](const engine::ShaderPassContext& c, float u, float v) {
      // The offset is turned from texels into texture coordinates: a scale of 1 on a target 128
      // wide gives a du of 1/128.
      const float k = c.material.GetFloat("_OffsetScale");
      const float du = horizontal ? k / static_cast<float>(c.targetWidth) : 0;
      const float dv = horizontal ? 0 : k / static_cast<float>(c.targetHeight);
      // The three weights add up to 1, so an evenly coloured picture keeps its level. The blur
      // panel test relies on this when it compares a blurred pixel with the painted grey.
      return (c.Sample(u - du, v - dv) + c.Sample(u, v) + c.Sample(u + du, v + dv)) * (1.0f / 3);
    };
  };
  engine::Shader::Register("Custom/MobileBlur", {pass(true), pass(false)});
  engine::Shader::Register("UI/GrayscaleEffect");
  engine::Shader::Register("UI/GrayEffect");
}

class SceneEffects : public testing::Test {
 protected:
  SceneEffects() { RegisterBlurShaders(); }
  // The body runs before the scene member is destroyed, so the global state is reset while the
  // engine still exists.
  ~SceneEffects() override {
    GraphicUtilities::ResetForTests();
    engine::Shader::ResetForTests();
    engine::ScreenBuffer::ResetForTests();
  }
  // Ten frames a second makes each step 0.1 s, the amount the shake test adds to its own clock.
  ui::testing::UiScene scene{64, 32, engine::EngineOptions().WithFps(10)};
};

TEST_F(SceneEffects, ShakeJumpsToDiagonalPointsOfTheDecayingAmplitudeAndReturnsExactly) {
  engine::GameObject* go = engine::GameObject::Create("Shaken");
  const Vector3 rest{1, 2, 3};
  go->transform()->SetLocalPosition(rest);
  auto* shaker = go->AddComponent<Shaker>();
  shaker->Shake(0.5f, 3.0f, false);
  float t = 0;  // the elapsed time before each step, summed as the shaker sums it
  int displaced = 0;
  // The cap of 20 frames ends the loop even if the shake never stops; the check after the loop
  // then reports it.
  for (int frame = 0; frame < 20 && shaker->isShaking(); ++frame) {
    scene.engine.RunFrames(1);
    const Vector3 p = go->transform()->localPosition();
    if (t > 0.5f) {
      EXPECT_EQ(p, rest) << "the step after the duration";
      break;
    }
    // The amplitude falls in a straight line to zero: with 3 over 0.5 s, the steps at 0, 0.1 and
    // 0.2 s give 3, 2.4 and 1.8.
    const float a = 3 * (0.5f - t) / 0.5f;
    // Only the size of the offset is checked, since its sign may differ from step to step. Both x
    // and y move by the full amplitude, which puts the object on a diagonal, while z stays put.
    EXPECT_NEAR(std::fabs(p.x - rest.x), a, 1e-5) << "t " << t;
    EXPECT_NEAR(std::fabs(p.y - rest.y), a, 1e-5) << "t " << t;
    EXPECT_EQ(p.z, rest.z);
    ++displaced;
    t += 0.1f;
  }
  EXPECT_FALSE(shaker->isShaking());
  // The steps at 0 to 0.4 s are the five certain ones. The step at about 0.5 s hangs on float
  // rounding, hence a lower bound.
  EXPECT_GE(displaced, 5);
  EXPECT_EQ(go->transform()->localPosition(), rest);

  // A shake started during a shake rests where the object was displaced to.
  shaker->Shake(1.0f, 2.0f, false);
  scene.engine.RunFrames(2);
  const Vector3 displacedAt = go->transform()->localPosition();
  // Without this the last comparison would prove nothing: the displaced point has to differ from
  // the old rest position for the two to be told apart.
  EXPECT_NE(displacedAt, rest);
  shaker->Shake();  // keeps duration 1 and amplitude 2
  // Fifteen frames are 1.5 s, enough to outlast the kept duration of 1 s.
  scene.engine.RunFrames(15);
  EXPECT_FALSE(shaker->isShaking());
  EXPECT_EQ(go->transform()->localPosition(), displacedAt);

  // No duration given yet: the first step ends it at once.
  auto* fresh = engine::GameObject::Create("Still")->AddComponent<Shaker>();
  fresh->Shake();
  scene.engine.RunFrames(1);
  EXPECT_FALSE(fresh->isShaking());
}

TEST_F(SceneEffects, MergeLightBasePointsStopOneStepShortOfTheEnd) {
  engine::GameObject* go = engine::GameObject::Create("Arc");
  // The object stays inactive until the line and PosSize are set, so the light reads the final
  // values when it wakes.
  go->SetActive(false);
  go->AddComponent<engine::LineRenderer>()->SetPositions({{0, 0, 0}, {10, 0, 0}});
  auto* light = go->AddComponent<MergeLight>();
  light->PosSize = 3;
  go->SetActive(true);
  scene.engine.RunFrames(1);
  ASSERT_EQ(light->posList.size(), 5u);
  const auto& line = go->GetComponent<engine::LineRenderer>()->positions();
  ASSERT_EQ(line.size(), 5u);
  // The line runs from 0 to 10 and the five points are 2 apart: 0, 2, 4, 6 and 8. The end at 10 is
  // left out, and the renderer's own points are replaced by the same five.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(light->posList[static_cast<std::size_t>(i)], (Vector3{2.0f * i, 0, 0}));
    EXPECT_EQ(line[static_cast<std::size_t>(i)], (Vector3{2.0f * i, 0, 0}));
  }
}

TEST_F(SceneEffects, CombineBlendsByTheAddedAlphaAndResizeAndBlurMakeNewTextures) {
  struct Case {
    std::uint8_t alpha;
    Color expected;
  };
  // The colour is mixed by the added alpha: at 128 the base's green keeps 127/255 of its value.
  // The base's alpha of 0.8 survives even at 254 and becomes 1 only at 255.
  for (Case c : {Case{128, {1, 127 / 255.0f, 127 / 255.0f, 0.8f}}, Case{0, {1, 1, 1, 0.8f}},
                 Case{255, {1, 0, 0, 1}}, Case{254, {1, 1 / 255.0f, 1 / 255.0f, 0.8f}}}) {
    engine::Texture2D base(2, 1), add(1, 1);
    base.SetPixel(0, 0, {255, 255, 255, 204});
    add.SetPixel(0, 0, {255, 0, 0, c.alpha});
    GraphicUtilities::CombineTexture2D(base, add, 0, 0);
    Color got = base.GetPixel(0, 0).ToColor();
    // Channels are stored as bytes, so the tolerance allows for rounding by a step. Red is 1 in
    // both textures and could show no difference, which is why green is tested.
    EXPECT_NEAR(got.g, c.expected.g, 1.5f / 255) << int(c.alpha);
    EXPECT_NEAR(got.a, c.expected.a, 0.5f / 255) << int(c.alpha);
    // One combine applies the texture exactly once.
    EXPECT_EQ(base.applyCount(), 1);
  }
  // The base is only one pixel high, so a two by two texture placed at x 1 has three pixels
  // outside it, and these must be skipped.
  engine::Texture2D base(2, 1), add(2, 2);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) add.SetPixel(x, y, {0, 0, 255, 255});
  GraphicUtilities::CombineTexture2D(base, add, 1, 0);  // only (1, 0) lies inside the base
  EXPECT_EQ(base.GetPixel(0, 0), (Color32{0, 0, 0, 0}));
  EXPECT_EQ(base.GetPixel(1, 0), (Color32{0, 0, 255, 255}));

  engine::Texture2D source(4, 4, engine::TextureFormat::RGB24, false);
  source.SetPixel(0, 0, {10, 20, 30, 255});
  // This neighbour differs from the first pixel so that an averaging resize would give another
  // colour than the plain sample expected below.
  source.SetPixel(1, 0, {200, 200, 200, 255});
  auto one = GraphicUtilities::ChangeTextureSize(source, 1, 1);
  EXPECT_EQ(one->width(), 1);
  EXPECT_EQ(one->format(), engine::TextureFormat::RGB24);
  EXPECT_EQ(one->GetPixel(0, 0), (Color32{10, 20, 30, 255}));  // the sample at (0, 0)

  source.Apply();
  auto blurred = GraphicUtilities::BlurTexture2D(source);
  EXPECT_EQ(blurred->width(), 128);
  EXPECT_EQ(blurred->height(), 128);
  // The blur works through temporary render textures and must hand every one back before it
  // returns.
  EXPECT_EQ(engine::RenderTexture::temporariesInUse(), 0);
}

// The blur panel over a real asset package holding the blur template.
class BlurPanel : public testing::Test {
 protected:
  // The types are registered in the constructor so that registry_ is already filled when the
  // engine_ member, declared after it, is built with its address.
  struct Registry : di::TypeRegistry {
    Registry() {
      engine::RegisterTypes(*this);
      ui::RegisterTypes(*this);
    }
  };

  void SetUp() override {
    RegisterBlurShaders();
    // The package keeps static state, so anything left from an earlier test is dropped before the
    // folders are set.
    assetpkg::AssetPackage::ResetForTests();
    assetpkg::AssetPackage::SetFolders(builtIn_.path(), download_.path());
    // The template's colour has alpha 0, so the picture starts out invisible and has to be faded
    // in.
    const std::string bytes = R"({"name": "UIBlurTexture", "components": [
        {"type": "RawImage", "fields": {"color": [1, 1, 1, 0]}}]})";
    assetpkg::FileList manifest;
    fixtures::WriteFile(builtIn_.path() / assetpkg::kFilesFolder / BlurTexture::kTemplatePath, bytes);
    // Hash and size are taken from the same string that was written to disk. The version list
    // below does the same for the manifest, so a change to the template carries through the whole
    // chain.
    manifest.Add({BlurTexture::kTemplatePath, assetpkg::ContentHash(bytes), bytes.size()});
    const std::string text = manifest.ToText();
    fixtures::WriteFile(builtIn_.path() / assetpkg::kManifestsFolder / "assets", text);
    assetpkg::FileList versions;
    versions.Add({"assets", assetpkg::ContentHash(text), text.size()});
    fixtures::WriteFile(builtIn_.path() / assetpkg::kVersionListName, versions.ToText());
    ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  }
  void TearDown() override {
    // The objects go first, while the package and the shaders are still set up, so components can
    // release their handles in OnDestroy-time code before the static state is reset.
    for (engine::GameObject* root : engine_.RootObjects()) engine::DestroyImmediate(root);
    assetpkg::AssetPackage::ResetForTests();
    GraphicUtilities::ResetForTests();
    engine::Shader::ResetForTests();
    engine::ScreenBuffer::ResetForTests();
  }

  BlurTexture* Panel(bool gray) {
    engine::GameObject* panel = scene_.Element("Panel", {0, 0, 64, 32});
    scene_.Element("Content", {0, 0, 10, 10}, panel);
    // Switched off while the component is added, so isGray has its value before the panel starts
    // to load. The "Content" child is already there, which gives the ordering check something to
    // compare with.
    panel->SetActive(false);
    auto* blur = panel->AddComponent<BlurTexture>();
    blur->isGray = gray;
    panel->SetActive(true);
    return blur;
  }
  int HeldTemplates() const { return assetpkg::HeldCount(BlurTexture::kTemplatePath, "ObjectTemplate"); }

  // The order matters: folders and registry come before the engine that is given their paths and
  // address, and the scene comes last because it is built on the engine.
  fixtures::TempFolder persistent_, builtIn_, download_;
  Registry registry_;
  engine::Engine engine_{engine::EngineOptions()
                             .WithFps(10)
                             .WithPersistentDataPath(persistent_.path())
                             .WithTypeRegistry(&registry_)};
  ui::testing::UiScene scene_{engine_, 64, 32};
};

// Paints the screen in LateUpdate with a grey level of the frame number, so
// a snapshot shows which frame's picture it took.
struct Painter : engine::Component {
  void LateUpdate() override {
    // The level climbs by 20 a frame: 20, 40 and so on to 240, then wraps to 4 because it is a
    // byte.
    level = static_cast<std::uint8_t>(level + 20);
    engine::ScreenBuffer::Fill({level, level, level, 255});
  }
  std::uint8_t level = 0;
};

TEST_F(BlurPanel, BuildsTheBlurBehindThePanelAtTheEndOfTheFrameAndCleansUp) {
  auto* painter = engine::GameObject::Create("Painter")->AddComponent<Painter>();
  BlurTexture* blur = Panel(/*gray=*/true);
  engine::Transform* panel = blur->transform();
  int paintedInShotFrame = -1;
  ASSERT_TRUE(engine_.TickUntil(
      [&] {
        // The level is stored only on the first tick that shows a texture. The painter keeps
        // going, so reading it later would give another frame's value.
        if (blur->rawImg && blur->rawImg->texture() != nullptr && paintedInShotFrame < 0)
          paintedInShotFrame = painter->level;
        return paintedInShotFrame >= 0;
      },
      5));
  ui::RawImage* image = blur->rawImg.Get();
  EXPECT_EQ(image->gameObject()->name(), "BlurBg");
  EXPECT_EQ(panel->GetChild(0), image->transform());  // drawn behind the panel's content
  EXPECT_EQ(image->transform()->localPosition(), (Vector3{0, 0, 0}));
  const auto& tex = image->texture();
  EXPECT_EQ(tex->width(), 128);
  EXPECT_EQ(tex->height(), 128);
  // The picture of the frame it was taken in, after that frame's LateUpdate.
  EXPECT_NEAR(tex->GetPixel(64, 64).r, paintedInShotFrame, 1);
  ASSERT_NE(image->material(), nullptr);
  EXPECT_EQ(image->material()->shader()->name(), "UI/GrayscaleEffect");
  // The fade has only begun at this point; the 0.2 s run below, two frames long, must bring it to
  // full alpha.
  EXPECT_LT(image->color().a, 1);
  engine_.RunFor(0.2);
  EXPECT_EQ(image->color().a, 1);
  // The panel keeps its template handle after the picture is up and gives it back only when it is
  // destroyed.
  EXPECT_EQ(HeldTemplates(), 1);
  blur->ShowHideEff(0.1f);
  engine_.RunFor(0.2);
  EXPECT_NEAR(image->color().a, 0, 1e-6);

  panel->gameObject()->SetActive(false);  // removed on disable
  EXPECT_EQ(image->texture(), nullptr);
  // The texture is cleared at once on disable, but the child object is gone only after the next
  // tick.
  engine_.Tick();
  EXPECT_EQ(panel->Find(BlurTexture::kChildName), nullptr);
  engine::DestroyImmediate(panel->gameObject());  // handles released on destroy
  EXPECT_EQ(HeldTemplates(), 0);
}

TEST_F(BlurPanel, ALoadFinishingAfterThePanelIsGoneMakesNothing) {
  BlurTexture* blur = Panel(/*gray=*/false);
  engine_.Tick();  // started: the load is on its way
  // One handle is already counted while the load is pending, which confirms that the panel is
  // destroyed in the middle of a load.
  ASSERT_EQ(blur->heldHandles(), 1u);
  engine::DestroyImmediate(blur->gameObject());
  // These frames give the load time to finish with its panel gone. It must neither leave a stray
  // picture among the root objects nor keep the template held.
  engine_.RunFrames(5);
  for (engine::GameObject* root : engine_.RootObjects()) EXPECT_NE(root->name(), BlurTexture::kChildName);
  EXPECT_EQ(HeldTemplates(), 0);
}

}  // namespace
}  // namespace ZuFramework
