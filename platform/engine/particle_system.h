// Particle systems and their renderer, headless: the settings code reads and
// writes, and whether the system plays. A system plays for its duration
// (again and again when it loops) and stops by itself once a non-looping
// one's duration and its particles' start lifetime have passed.
//
//   auto* ps = go->AddComponent<engine::ParticleSystem>();
//   ps->main().startLifetime = 1.5f;
//   ps->Play();                                 // isPlaying() until 5 + 1.5 s of game time have passed
//   go->GetComponent<engine::ParticleSystemRenderer>()->SetSortingOrder(3);  // added with the system
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/material.h"
#include "engine/vector.h"

namespace engine {

class ParticleSystem final : public Component {
 public:
  // The main settings (start values; duration and loop in seconds).
  struct MainModule {
    float startLifetime = 5;
    Color startColor{1, 1, 1, 1};
    float duration = 5;
    bool loop = true;
  };
  // The emission shape's scale.
  struct ShapeModule {
    Vector3 scale{1, 1, 1};
  };

  MainModule& main() { return main_; }
  const MainModule& main() const { return main_; }
  ShapeModule& shape() { return shape_; }
  const ShapeModule& shape() const { return shape_; }

  // From the start; playing again restarts. Stop ends the emission (headless:
  // it stops at once).
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Game time since the last Play.
  double time() const { return time_; }

  // Adds the renderer every particle system comes with.
  void Awake() override;
  void Update() override;
  std::unique_ptr<Component> Clone() const override;

 private:
  MainModule main_;
  ShapeModule shape_;
  bool playing_ = false;
  double time_ = 0;
};

// Its materials: the particles' first, the trails' second. A copy made by
// Instantiate shares them.
class ParticleSystemRenderer final : public Renderer {
 public:
  ParticleSystemRenderer() = default;
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  void SetMaterial(MaterialPtr material) { SetMaterialAt(0, std::move(material)); }
  MaterialPtr trailMaterial() const { return MaterialAt(1); }
  void SetTrailMaterial(MaterialPtr material) { SetMaterialAt(1, std::move(material)); }
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  int sortingOrder_ = 0;
};

}  // namespace engine
