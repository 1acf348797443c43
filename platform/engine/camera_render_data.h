// A camera's data for the render pipeline: whether it draws first (base) or
// on top of a base camera (overlay), and, on a base camera, the overlays it
// draws after itself in stack order. Headless: nothing is drawn, the data is
// what code reads.
//
//   engine::CameraRenderData* data = engine::CameraRenderData::Of(*camera);   // made on first use
//   data->renderType = engine::CameraRenderType::Base;
//   data->cameraStack.push_back(overlayCamera);
#pragma once

#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/object.h"

namespace engine {

enum class CameraRenderType { Base = 0, Overlay = 1 };

class CameraRenderData final : public Component {
 public:
  // The data on the camera's object, added when it has none.
  static CameraRenderData* Of(Camera& camera);

  CameraRenderType renderType = CameraRenderType::Base;
  // Overlays drawn after the base camera, in this order; a destroyed camera
  // reads as missing.
  std::vector<Handle<Camera>> cameraStack;

  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace engine
