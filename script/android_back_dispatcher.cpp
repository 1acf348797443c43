#include "script/android_back_dispatcher.h"

#include "engine/application.h"
#include "engine/input.h"
#include "script/lua_manager.h"

namespace ZuFramework {

void AndroidBackDispatcher::Awake() {
  s_instance = this;
}

void AndroidBackDispatcher::Start() {
  if (engine::Application::platform() == engine::RuntimePlatform::Android || engine::Application::isEditor())
    return;
  // At once, so that this frame's Update does not run either.
  engine::DestroyImmediate(this);
}

void AndroidBackDispatcher::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  if (LuaManager* lua = LuaManager::Instance()) lua->CallFunction("onAndroidBackTouched");
}

void AndroidBackDispatcher::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
