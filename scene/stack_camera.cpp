/*
 * Keeps the base camera's overlay stack through one static handle to that camera's pipeline data.
 * Awake fills the handle, Start adds an overlay and sorts the stack, and OnDestroy takes the
 * overlay out again. A base must therefore have woken before an overlay starts; an overlay that
 * finds none logs an error and stays out.
 */
#include "scene/stack_camera.h"

#include <algorithm>
#include <string>

#include "engine/console.h"
#include "engine/game_object.h"

namespace ZuFramework {

void StackCamera::Awake() {
  m_Camera = GetComponent<engine::Camera>();
  if (!m_Camera) m_Camera = gameObject()->AddComponent<engine::Camera>();
  engine::CameraRenderData* data = engine::CameraRenderData::Of(*m_Camera);
  data->renderType = m_CameraRenderType;
  if (m_CameraRenderType == engine::CameraRenderType::Base) {
    if (s_baseCamera) {
      engine::Console::Error(std::string("StackCamera") + " " + "配置错误，有多个Base Camera！！！ Old = " +
                             s_baseCamera->gameObject()->name() + ", New = " + gameObject()->name() + "  ");
    } else {
      s_baseCamera = data;
      engine::DontDestroyOnLoad(gameObject());
    }
  }
  // Settled before Start sorts by it: with 0 here and a camera depth of 3, the overlay sorts as 3.
  if (m_CameraDepth == 0) m_CameraDepth = m_Camera->depth();
}

void StackCamera::Start() {
  if (m_CameraRenderType != engine::CameraRenderType::Overlay) return;
  if (!s_baseCamera) {
    engine::Console::Error(std::string("StackCamera") + " " + "配置错误，没有Base Camera！！！");
    return;
  }
  auto& stack = s_baseCamera->cameraStack;
  if (std::find(stack.begin(), stack.end(), m_Camera) == stack.end()) stack.push_back(m_Camera);
  // The stable sort keeps overlays of equal depth in joining order; depths 2, 0, 1 end as 0, 1, 2.
  std::stable_sort(stack.begin(), stack.end(),
                   [](const auto& a, const auto& b) { return StackDepth(a.Get()) < StackDepth(b.Get()); });
}

void StackCamera::OnDestroy() {
  if (m_CameraRenderType != engine::CameraRenderType::Overlay || !s_baseCamera) return;
  auto& stack = s_baseCamera->cameraStack;
  engine::Camera* own = m_Camera.Get();
  // Entries whose camera is already destroyed go too, not just this one.
  stack.erase(std::remove_if(stack.begin(), stack.end(),
                             [&](const auto& c) { return c.Get() == own || c.WasDestroyed(); }),
              stack.end());
}

float StackCamera::StackDepth(const engine::Camera* camera) {
  if (camera == nullptr) return 0;
  if (auto* stacked = camera->gameObject()->GetComponent<StackCamera>()) return stacked->m_CameraDepth;
  return camera->depth();
}

}  // namespace ZuFramework
