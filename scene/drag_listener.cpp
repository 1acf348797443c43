#include "scene/drag_listener.h"

#include "lua/lua.h"
#include "script/lua_function_helper.h"

namespace ZuFramework {

void DragListener::Forward(const lua::LuaFunctionPtr& func, ui::PointerEventData& data) {
  lua::LuaFunctionPtr f = func;  // alive through the call
  if (!f || !f->IsAlive()) return;
  // The event system's own record when it is shared, else a copy the script may keep.
  std::shared_ptr<ui::PointerEventData> shared = data.weak_from_this().lock();
  if (!shared) shared = std::make_shared<ui::PointerEventData>(data);
  LuaFunctionHelper::Call(f, shared);
}

void DragListener::OnDestroy() {
  onBeginDrag.reset();
  onDrag.reset();
  onEndDrag.reset();
}

}  // namespace ZuFramework
