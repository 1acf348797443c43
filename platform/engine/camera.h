// A camera: perspective or orthographic projection of its object's pose onto
// the screen (engine/screen.h gives the size), clear flags and depth for the
// drawing order, and the main camera (the first enabled one tagged
// "MainCamera").
//
//   engine::Camera* cam = engine::Camera::main();
//   engine::Vector3 s = cam->WorldToScreenPoint(target);      // pixels from bottom-left; z: depth
//   engine::Ray ray = cam->ScreenPointToRay({tap.x, tap.y, 0});
//
// Headless: nothing is drawn; the values are kept for the code that reads them.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/physics.h"
#include "engine/vector.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
std::string_view CameraClearFlagsName(CameraClearFlags flags);

class Camera final : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  Camera() = default;
  ~Camera() override;

  // The first enabled camera on an active object tagged "MainCamera", in the
  // order they were enabled; null when there is none.
  static Camera* main();
  // Every enabled camera on an active object, in the order they were enabled.
  static std::vector<Camera*> allCameras();

  // Vertical field of view in degrees, above 0 and below 180 (60 by default).
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool on) { orthographic_ = on; }
  // Half the view's height in world units (orthographic), above 0 (5 by default).
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size);
  // 0 < near < far (0.3 and 1000 by default).
  float nearClipPlane() const { return near_; }
  float farClipPlane() const { return far_; }
  void SetClipPlanes(float nearPlane, float farPlane);
  // Cameras draw in ascending depth.
  float depth() const { return depth_; }
  void SetDepth(float depth);
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }

  // The whole screen.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // x, y in pixels from the screen's bottom-left corner; z the distance in
  // front of the camera along its forward axis. A point in the camera's
  // plane (z 0) in perspective has no screen point: x and y are not finite.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The ray from the near plane through the screen point (x, y in pixels; z
  // is not used): in perspective from the eye's direction, orthographic
  // along the camera's forward axis.
  Ray ScreenPointToRay(Vector3 screen) const;

  void OnEnable() override;
  void OnDisable() override;
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }
  Camera(const Camera& other);

 private:
  float fieldOfView_ = 60;
  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float near_ = 0.3f, far_ = 1000;
  float depth_ = 0;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
};

}  // namespace engine
