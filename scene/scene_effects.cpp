#include "scene/scene_effects.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "assetpkg/asset_handle.h"
#include "assetpkg/object_template_kind.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/graphics.h"
#include "engine/mathf.h"
#include "engine/object_template.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/shader.h"
#include "engine/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "tween/property_tweens.h"
#include "ui/ex_text.h"

namespace ZuFramework {

using engine::Vector3;

// ---- Shaker

void Shaker::Shake(std::optional<float> duration, std::optional<float> amplitude, bool useCurve) {
  if (duration) _shakeDuration = *duration;
  if (amplitude) _radio = *amplitude;
  _lastPosition = transform()->localPosition();
  _isUseCurve = useCurve;
  _totalTime = 0;
  _isShake = true;
}

void Shaker::Update() {
  if (!_isShake) return;
  const float t = _totalTime, d = _shakeDuration;
  const Vector3 p = _lastPosition;
  if (t == 0) _lastPosition = transform()->localPosition();
  _totalTime = t + static_cast<float>(engine::Time::deltaTime());
  if (d <= 0 || t > d) {
    _totalTime = 0;
    transform()->SetLocalPosition(p);
    _isShake = false;
    return;
  }
  const float a = _isUseCurve ? _radio * curve.Evaluate(t / d) : (d - t) * _radio / d;
  const float r = engine::Random::value();
  const float theta = r * 360 * kPI / 180;
  const float sx = std::cos(theta) > 0 ? 1.0f : -1.0f;
  const float sy = std::sin(theta) > 0 ? 1.0f : -1.0f;
  transform()->SetLocalPosition({p.x + a * sx, p.y + a * sy, p.z});
}

// ---- MergeLight

void MergeLight::Start() {
  lineRenderer = gameObject()->GetComponent<engine::LineRenderer>();
  if (!lineRenderer) throw std::logic_error("MergeLight: no line renderer on " + gameObject()->name());
  startPos = lineRenderer->GetPosition(0);
  endPos = lineRenderer->GetPosition(1);
  LerpPos();
}

void MergeLight::LerpPos() {
  const int n = PosSize + 2;
  for (int i = 0; i < n; ++i) {
    const float t = engine::Mathf::Clamp01(static_cast<float>(i) / static_cast<float>(n));
    const Vector3 point = startPos + (endPos - startPos) * t;
    if (static_cast<int>(posList.size()) >= n)
      posList[static_cast<std::size_t>(i)] = point;
    else
      posList.push_back(point);
  }
}

void MergeLight::Update() {
  if (!lineRenderer) return;
  const int m = static_cast<int>(posList.size());
  phase_ += static_cast<float>(engine::Time::deltaTime()) * _Speed;
  if (phase_ >= 1) {
    sineRandom = static_cast<float>(engine::Random::RangeInt(0, m * 10)) / 10;
    phase_ = 0;
  }
  auto along = [this](Vector3& p, float amount) {
    if (X) p.x += amount;
    if (Y) p.y += amount;
    if (Z) p.z += amount;
  };
  lineRenderer->SetPositionCount(m);
  for (int i = 0; i < m; ++i) {
    Vector3 p = posList[static_cast<std::size_t>(i)];
    const bool inner = i != 0 && i != m - 1;
    if (useArcing) {
      const float q =
          _ArcingPowParam1 * (_CenterOffset + static_cast<float>(i) - static_cast<float>(m) * 0.5f);
      along(p, (_Adjust + _ArcingPowParam1 * q * q) * engine::Mathf::Clamp01(phase_));
    }
    if (useSine && inner) {
      along(p, _SineScaleY * std::sin(_SineScaleX * ((sineRandom + static_cast<float>(i)) /
                                                     static_cast<float>(m) * 2 * 3.14f)));
    }
    if (useWiggle && inner) {
      if (X) p.x += _RandomSize * static_cast<float>(engine::Random::RangeInt(0, 10));
      if (Y) p.y += _RandomSize * static_cast<float>(engine::Random::RangeInt(0, 10));
      if (Z) p.z += _RandomSize * static_cast<float>(engine::Random::RangeInt(0, 10));
    }
    lineRenderer->SetPosition(i, p);
  }
}

// ---- BlurTexture

std::unique_ptr<engine::Component> BlurTexture::Clone() const {
  auto copy = std::make_unique<BlurTexture>();
  copy->isGray = isGray;
  copy->isOnEnable = isOnEnable;
  return copy;  // a copy holds no loads and no image of its own yet
}

void BlurTexture::ShowHideEff(float time) {
  if (rawImg) tween::props::Fade(rawImg.Get(), 0, time)->SetEase(tween::Ease::OutQuad);
}

void BlurTexture::Start() {
  if (!isOnEnable) Build();
}

void BlurTexture::OnEnable() {
  if (isOnEnable) Build();
}

void BlurTexture::Build() {
  if (engine::Transform* old = transform()->Find(kChildName)) engine::Destroy(old->gameObject());
  engine::Handle<BlurTexture> self(this);
  auto handle = assetpkg::LoadAssetAsync<engine::ObjectTemplate>(
      kTemplatePath, [self](assetpkg::AssetHandle<engine::ObjectTemplate>& h) {
        BlurTexture* panel = self.Get();
        if (panel == nullptr || h.asset() == nullptr) return;  // destroyed meanwhile, or nothing loaded
        engine::GameObject* made = engine::Instantiate(*h.asset());
        made->transform()->SetParent(panel->transform(), false);
        made->transform()->SetLocalPosition({0, 0, 0});
        made->SetName(kChildName);
        panel->rawImg = made->GetComponent<ui::RawImage>();
        panel->StartRoutine(Snapshot(panel));
      });
  handles_.push_back(handle);
}

engine::Routine BlurTexture::Snapshot(BlurTexture* self) {
  co_await engine::WaitForEndOfFrame{};
  ui::RawImage* image = self->rawImg.Get();
  if (image == nullptr) co_return;
  std::shared_ptr<engine::RenderTexture> capture = GraphicUtilities::CaptureScreenTexture(128);
  GraphicUtilities::BlurTexture(capture, 0.92f, 2);
  image->SetTexture(GraphicUtilities::ConvertToTexture2D(*capture));
  capture->Release();
  if (self->isGray) {
    auto shader = engine::Shader::Find("UI/GrayscaleEffect");
    if (shader == nullptr) throw std::runtime_error("BlurTexture: shader \"UI/GrayscaleEffect\" not found");
    image->SetMaterial(engine::Material::Create(shader));
  }
  image->transform()->SetAsFirstSibling();  // drawn behind its siblings
  tween::props::Fade(image, 1, 0.1f)->SetEase(tween::Ease::OutQuad);
}

void BlurTexture::OnDisable() {
  engine::Transform* child = transform()->Find(kChildName);
  if (child == nullptr) return;
  if (ui::RawImage* image = rawImg.Get()) image->SetTexture(nullptr);
  engine::Destroy(child->gameObject());
}

void BlurTexture::OnDestroy() {
  for (const auto& h : handles_) assetpkg::Release(h);
  handles_.clear();
}

// ---- GraphicUtilities

namespace {

engine::MaterialPtr& GrayMaterialSlot() {
  static auto* m = new engine::MaterialPtr;  // shared by every grey graphic; kept to the end
  return *m;
}

engine::MaterialPtr& BlurMaterialSlot() {
  static auto* m = new engine::MaterialPtr;
  return *m;
}

engine::MaterialPtr MaterialOf(const char* shaderName) {
  auto shader = engine::Shader::Find(shaderName);
  if (shader == nullptr)
    throw std::runtime_error(std::string("GraphicUtilities: shader \"") + shaderName + "\" not found");
  return engine::Material::Create(shader);
}

}  // namespace

const engine::MaterialPtr& GraphicUtilities::grayObjeMaterial() {
  if (GrayMaterialSlot() == nullptr) GrayMaterialSlot() = MaterialOf("UI/GrayEffect");
  return GrayMaterialSlot();
}

const engine::MaterialPtr& GraphicUtilities::blurMaterial() {
  if (BlurMaterialSlot() == nullptr) BlurMaterialSlot() = MaterialOf("Custom/MobileBlur");
  return BlurMaterialSlot();
}

void GraphicUtilities::ResetForTests() {
  GrayMaterialSlot() = nullptr;
  BlurMaterialSlot() = nullptr;
}

std::shared_ptr<engine::RenderTexture> GraphicUtilities::CaptureScreenTexture(int size) {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  auto screen = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false);
  screen->ReadPixels({0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
  screen->Apply();
  auto rt = std::make_shared<engine::RenderTexture>(size, size, 0, engine::TextureFormat::ARGB32);
  engine::Graphics::Blit(*screen, *rt);
  return rt;  // the screen texture goes with this scope
}

std::shared_ptr<ui::Texture2D> GraphicUtilities::ConvertToTexture2D(engine::RenderTexture& rt) {
  auto tex = std::make_shared<ui::Texture2D>(rt.width(), rt.height(), engine::TextureFormat::RGB24, false);
  engine::RenderTexture::SetActive(&rt);
  tex->ReadPixels({0, 0, static_cast<float>(rt.width()), static_cast<float>(rt.height())}, 0, 0);
  tex->Apply();
  engine::RenderTexture::SetActive(nullptr);
  return tex;
}

void GraphicUtilities::BlurTexture(std::shared_ptr<engine::RenderTexture>& rt, float blurValue,
                                   int blurIterations) {
  if (rt == nullptr) throw std::invalid_argument("GraphicUtilities.BlurTexture: no render texture");
  const engine::MaterialPtr& material = blurMaterial();
  auto temporary = engine::RenderTexture::GetTemporary(rt->width(), rt->height(), 0);
  for (int i = 0; i < blurIterations; ++i) {
    material->SetFloat("_OffsetScale", static_cast<float>(i) + blurValue);
    engine::Graphics::Blit(*rt, *temporary, *material, 0);
    engine::Graphics::Blit(*temporary, *rt, *material, 1);
  }
  engine::RenderTexture::ReleaseTemporary(temporary);
}

std::shared_ptr<ui::Texture2D> GraphicUtilities::BlurTexture2D(const engine::Texture& tex, int size,
                                                               float blurValue, int blurIterations) {
  auto rt = std::make_shared<engine::RenderTexture>(size, size, 0, engine::TextureFormat::ARGB32);
  engine::Graphics::Blit(tex, *rt);
  BlurTexture(rt, blurValue, blurIterations);
  auto result = ConvertToTexture2D(*rt);
  rt->Release();
  return result;
}

void GraphicUtilities::CombineTexture2D(engine::Texture2D& base, const engine::Texture2D& add, int x, int y) {
  for (int i = 0; i < add.width(); ++i) {
    for (int j = 0; j < add.height(); ++j) {
      const int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= base.width() || ty >= base.height()) continue;
      const engine::Color c = add.GetPixel(i, j).ToColor();
      const double alpha = c.a;
      if (alpha <= 0.001) continue;
      if (alpha >= 0.999) {
        base.SetPixel(tx, ty, c.ToColor32());
        continue;
      }
      const engine::Color b = base.GetPixel(tx, ty).ToColor();
      base.SetPixel(tx, ty,
                    engine::Color{c.r * c.a + b.r * (1 - c.a), c.g * c.a + b.g * (1 - c.a),
                                  c.b * c.a + b.b * (1 - c.a), b.a}
                        .ToColor32());
    }
  }
  base.Apply();
}

std::shared_ptr<ui::Texture2D> GraphicUtilities::ChangeTextureSize(const engine::Texture2D& source,
                                                                   int targetWidth, int targetHeight) {
  auto result = std::make_shared<ui::Texture2D>(targetWidth, targetHeight, source.format(), false);
  for (int i = 0; i < targetHeight; ++i) {
    for (int j = 0; j < targetWidth; ++j) {
      const float u = static_cast<float>(j) / static_cast<float>(targetWidth);
      const float v = static_cast<float>(i) / static_cast<float>(targetHeight);
      result->SetPixel(j, i, source.GetPixelBilinear(u, v).ToColor32());
    }
  }
  result->Apply();
  return result;
}

void GraphicUtilities::SetImageGray(ui::Graphic* image, bool isGray) {
  if (image == nullptr) throw std::invalid_argument("GraphicUtilities.SetImageGray: no image");
  if (!isGray) {
    image->SetMaterial(nullptr);
    return;
  }
  image->SetMaterial(grayObjeMaterial());
  grayObjeMaterial()->SetRenderQueue(3000);
}

void GraphicUtilities::SetUIObjectGray(engine::GameObject* object, bool isGray) {
  if (object == nullptr) throw std::invalid_argument("GraphicUtilities.SetUIObjectGray: no object");
  for (ui::Graphic* graphic : object->GetComponentsInChildren<ui::Graphic>()) {
    if (auto* text = graphic->gameObject()->GetComponent<ExText>()) {
      text->SetIsGray(isGray);
      continue;
    }
    SetImageGray(graphic, isGray);
  }
}

}  // namespace ZuFramework
