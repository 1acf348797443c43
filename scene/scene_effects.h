// Small visual effects of the scene: Shaker (jolts an object around its rest
// position with a decaying amplitude), MergeLight (a flickering arc on a line
// renderer), BlurTexture (a blurred, optionally grey, snapshot of the screen
// behind a UI panel) and GraphicUtilities (screen capture, two-pass blur,
// read-back, resizing and combining textures, grey UI graphics).
//
//   go->AddComponent<ZuFramework::Shaker>()->Shake(0.5f, 3.0f, false);
//   auto blurred = ZuFramework::GraphicUtilities::BlurTexture2D(photo);   // 128 x 128
//   ZuFramework::GraphicUtilities::SetUIObjectGray(button, true);
//
// The shaders ("Custom/MobileBlur", "UI/GrayEffect", "UI/GrayscaleEffect")
// and the blur template are content. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/line_renderer.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/texture.h"
#include "engine/ui/texture2d.h"
#include "engine/vector.h"

namespace assetpkg {
class AssetHandleBase;
}
namespace ui {
class Image;
class Graphic;
class RawImage;
}  // namespace ui

namespace ZuFramework {

class Shaker : public engine::Component {
 public:
  // Amplitude factor over the normalised shake time 0 .. 1.
  engine::AnimationCurve curve;
  static constexpr float kPI = 3.14159f;

  // A given duration or amplitude replaces the stored one; the rest position
  // becomes the current local position and the shake starts.
  void Shake(std::optional<float> duration = std::nullopt, std::optional<float> amplitude = std::nullopt,
             bool useCurve = true);
  // One step while shaking: a diagonal jump of the amplitude per axis from
  // the rest position; back at rest once the time before the step passed
  // the duration.
  void Update() override;

  bool isShaking() const { return _isShake; }
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  float _totalTime = 0;
  engine::Vector3 _lastPosition{};
  float _radio = 2;
  float _shakeDuration = 0;
  bool _isShake = false;
  bool _isUseCurve = true;
};

class MergeLight : public engine::Component {
 public:
  std::int32_t PosSize = 0;
  bool useArcing = false, useSine = false, useWiggle = false;
  bool X = false, Y = false, Z = false;
  float _ArcingPowParam1 = 0, _SineScaleX = 0, _SineScaleY = 0, _CenterOffset = 0, _Adjust = 0,
        _RandomSize = 0, _Speed = 0;

  engine::Handle<engine::LineRenderer> lineRenderer;
  std::vector<engine::Vector3> posList;
  engine::Vector3 startPos{}, endPos{};

  // The line's two authored points become the ends; then LerpPos.
  void Start() override;
  // PosSize + 2 base points from startPos toward endPos, the last one step short of it.
  void LerpPos();
  // The deformed base points into the line renderer.
  void Update() override;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override { lineRenderer = map.Map(lineRenderer); }

 private:
  float phase_ = 0;
  float sineRandom = 0;
};

class BlurTexture : public engine::Component {
 public:
  static constexpr const char* kTemplatePath =
      "Assets/GameAssets/Assets/Common/Base/Prefabs/UIBlurTexture.prefab";
  static constexpr const char* kChildName = "BlurBg";

  engine::Handle<ui::RawImage> rawImg;
  bool isGray = false;
  bool isOnEnable = false;

  // Fades the raw image's alpha to 0 over `time` (out-quad); nothing without one.
  void ShowHideEff(float time);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Load handles not yet released.
  std::size_t heldHandles() const { return handles_.size(); }

  std::unique_ptr<engine::Component> Clone() const override;

 private:
  void Build();
  static engine::Routine Snapshot(BlurTexture* self);

  std::vector<std::shared_ptr<assetpkg::AssetHandleBase>> handles_;
};

struct GraphicUtilities {
  GraphicUtilities() = default;

  // The screen squeezed into a size x size ARGB32 render texture; call it
  // once the frame is drawn.
  static std::shared_ptr<engine::RenderTexture> CaptureScreenTexture(int size);
  // A new RGB24 texture with the render texture's pixels.
  static std::shared_ptr<ui::Texture2D> ConvertToTexture2D(engine::RenderTexture& rt);
  // Blurs in place: per iteration i, "_OffsetScale" = i + blurValue, pass 0
  // into a temporary and pass 1 back.
  static void BlurTexture(std::shared_ptr<engine::RenderTexture>& rt, float blurValue, int blurIterations);
  static std::shared_ptr<ui::Texture2D> BlurTexture2D(const engine::Texture& tex, int size = 128,
                                                      float blurValue = 0.92f, int blurIterations = 2);
  // Draws `add` over `base` at (x, y) by its alpha, then applies base.
  static void CombineTexture2D(engine::Texture2D& base, const engine::Texture2D& add, int x, int y);
  // Bilinear samples of the source at (j / w, i / h), in its format.
  static std::shared_ptr<ui::Texture2D> ChangeTextureSize(const engine::Texture2D& source, int targetWidth,
                                                          int targetHeight);
  static void SetImageGray(ui::Graphic* image, bool isGray);
  // Every UI graphic on the object and its active descendants: an ExText's
  // isGray, else the grey material (render queue 3000) or none.
  static void SetUIObjectGray(engine::GameObject* object, bool isGray);

  // The shared materials (made on first use; std::runtime_error when the shader is not registered).
  static const engine::MaterialPtr& grayObjeMaterial();
  static const engine::MaterialPtr& blurMaterial();
  static void ResetForTests();
};

}  // namespace ZuFramework
