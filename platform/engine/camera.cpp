/*
 * Keeps the list of enabled cameras and converts points between world and screen space. OnEnable
 * and OnDisable maintain the list that main and allCameras read. The two conversions share one
 * model, in which the view spans -1 to 1 on both axes before it is scaled to pixels, so a change
 * to one needs the matching change in the other.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/mathf.h"
#include "engine/quaternion.h"
#include "engine/screen.h"
#include "engine/transform.h"

namespace engine {

namespace {

// Enabled cameras in the order they were enabled (main thread only).
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

void RequireFinite(float v, const char* what) {
  if (!std::isfinite(v)) throw std::invalid_argument(std::string(what) + " must be a finite number");
}

}  // namespace

std::string_view CameraClearFlagsName(CameraClearFlags flags) {
  switch (flags) {
    case CameraClearFlags::Skybox:
      return "Skybox";
    case CameraClearFlags::SolidColor:
      return "SolidColor";
    case CameraClearFlags::Depth:
      return "Depth";
    case CameraClearFlags::Nothing:
      return "Nothing";
  }
  return "";
}

// The copy takes the settings only; it joins the enabled list through its own OnEnable.
Camera::Camera(const Camera& other)
    : Component(other),
      fieldOfView_(other.fieldOfView_),
      orthographic_(other.orthographic_),
      orthographicSize_(other.orthographicSize_),
      near_(other.near_),
      far_(other.far_),
      depth_(other.depth_),
      clearFlags_(other.clearFlags_) {}

Camera::~Camera() {
  // Keeps a dangling pointer out of the list if the camera dies while enabled; erasing an absent
  // camera does nothing.
  std::erase(EnabledCameras(), this);
}

Camera* Camera::main() {
  // The camera enabled earliest wins among those with the tag; depth plays no part.
  for (Camera* c : EnabledCameras())
    if (c->gameObject()->CompareTag(kMainCameraTag)) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  return EnabledCameras();
}

void Camera::OnEnable() {
  EnabledCameras().push_back(this);
}
void Camera::OnDisable() {
  std::erase(EnabledCameras(), this);
}

void Camera::SetFieldOfView(float degrees) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(degrees > 0 && degrees < 180))
    throw std::invalid_argument("Camera.fieldOfView must lie between 0 and 180 degrees, not " +
                                std::to_string(degrees));
  fieldOfView_ = degrees;
}

void Camera::SetOrthographicSize(float size) {
  if (!(size > 0) || !std::isfinite(size))
    throw std::invalid_argument("Camera.orthographicSize must be a positive number");
  orthographicSize_ = size;
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
  RequireFinite(nearPlane, "Camera.nearClipPlane");
  RequireFinite(farPlane, "Camera.farClipPlane");
  if (!(nearPlane > 0 && farPlane > nearPlane))
    throw std::invalid_argument("Camera clip planes need 0 < near < far");
  // Assigned only after all checks, so a refused call leaves both planes as they were.
  near_ = nearPlane;
  far_ = farPlane;
}

void Camera::SetDepth(float depth) {
  RequireFinite(depth, "Camera.depth");
  depth_ = depth;
}

int Camera::pixelWidth() const {
  return Screen::width();
}
int Camera::pixelHeight() const {
  return Screen::height();
}
float Camera::aspect() const {
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  // The camera's pose without its scale: scale does not change what it sees.
  Vector3 local = Quaternion::Inverse(transform()->rotation()) * (world - transform()->position());
  // For perspective this is half the view's height at distance 1. At 90 degrees it is 1, so a
  // point with y 1 and z 2 gives 0.5, which lands at 0.75 of the screen height.
  float halfHeight = orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
  float x = local.x / (halfHeight * aspect());
  float y = local.y / halfHeight;
  if (!orthographic_) {
    // Behind the camera z is negative and the division mirrors x and y; callers can tell by the
    // returned z.
    x /= local.z;
    y /= local.z;
  }
  return {(x + 1) * 0.5f * static_cast<float>(pixelWidth()),
          (y + 1) * 0.5f * static_cast<float>(pixelHeight()), local.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  // Maps pixels to -1..1: x 600 on a width of 800 gives 0.5. The z of the screen point is ignored.
  float x = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
  float y = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
  Quaternion q = transform()->rotation();
  Vector3 eye = transform()->position();
  if (orthographic_) {
    // Orthographic rays are parallel, so the pixel moves the origin across the near plane and not
    // the direction.
    Vector3 offset{x * orthographicSize_ * aspect(), y * orthographicSize_, near_};
    return Ray(eye + q * offset, q * Vector3::forward());
  }
  float halfHeight = std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
  // With z at 1, scaling by near_ puts the origin exactly on the near plane.
  Vector3 through{x * halfHeight * aspect(), y * halfHeight, 1};
  return Ray(eye + q * (through * near_), q * through);
}

}  // namespace engine
