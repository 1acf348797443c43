// StackCamera: puts its object's camera into the render pipeline's camera
// stack. Exactly one camera of the game is the base; every overlay joins the
// base camera's stack when it starts, ordered by m_CameraDepth, and leaves it
// when destroyed. Configuration errors are console errors, never thrown.
//
//   auto* ui = uiCameraObject->AddComponent<ZuFramework::StackCamera>();   // an overlay
//   ui->m_CameraDepth = 2;                    // before Awake: set through the template
#pragma once

#include <memory>

#include "engine/camera.h"
#include "engine/camera_render_data.h"
#include "engine/component.h"

namespace ZuFramework {

class StackCamera : public engine::Component {
 public:
  // The base camera's pipeline data; none until a base camera wakes. Reads
  // as none once that camera is destroyed.
  static engine::CameraRenderData* BaseCamera() { return s_baseCamera.Get(); }

  engine::CameraRenderType m_CameraRenderType = engine::CameraRenderType::Overlay;
  float m_CameraDepth = 0;  // 0: the camera's own depth

  engine::Camera* camera() const { return m_Camera.Get(); }

  // Takes the object's camera (adding one when the object has none, as the
  // component requires one) and registers a base camera.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  // The stack's order: each camera's StackCamera depth, or the camera's own
  // depth for a camera without one.
  static float StackDepth(const engine::Camera* camera);

  engine::Handle<engine::Camera> m_Camera;
  static inline engine::Handle<engine::CameraRenderData> s_baseCamera;
};

}  // namespace ZuFramework
