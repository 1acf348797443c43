// DragListener: the UI drag events of its object into three Lua functions,
// each called through LuaFunctionHelper with the pointer event data (a Lua
// error is logged and the drag goes on).
//
//   local d = go:AddComponent(typeof(ZuFramework.DragListener))
//   d.onDrag = function(e) print(e.delta.x) end
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ui/drag_handlers.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class DragListener : public engine::Component,
                     public ui::IBeginDragHandler,
                     public ui::IDragHandler,
                     public ui::IEndDragHandler {
 public:
  lua::LuaFunctionPtr onBeginDrag;
  lua::LuaFunctionPtr onDrag;
  lua::LuaFunctionPtr onEndDrag;

  void OnBeginDrag(ui::PointerEventData& data) override { Forward(onBeginDrag, data); }
  void OnDrag(ui::PointerEventData& data) override { Forward(onDrag, data); }
  void OnEndDrag(ui::PointerEventData& data) override { Forward(onEndDrag, data); }

  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DragListener>(); }

 private:
  static void Forward(const lua::LuaFunctionPtr& func, ui::PointerEventData& data);
};

}  // namespace ZuFramework
