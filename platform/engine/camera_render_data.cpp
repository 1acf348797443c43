#include "engine/camera_render_data.h"

#include "engine/game_object.h"

namespace engine {

CameraRenderData* CameraRenderData::Of(Camera& camera) {
  GameObject* object = camera.gameObject();
  if (auto* data = object->GetComponent<CameraRenderData>()) return data;
  return object->AddComponent<CameraRenderData>();
}

}  // namespace engine
