// Registers the UI stand-in's classes for the scripts under the namespace
// path "Engine.UI": RectTransform, RectTransformUtility, Canvas, CanvasScaler,
// CanvasGroup, GraphicRaycaster, the graphics (Graphic, Image, RawImage,
// Text), the controls (Button, Toggle, Slider, Dropdown, InputField,
// ScrollRect) with their events and actions, EventSystem, PointerEventData,
// Texture2D, Sprite, SpriteAtlas and Font. docs/content.md lists every member.
//
//   engine::RegisterLuaApi(state);   // Engine.Component first
//   ui::RegisterLuaApi(state);
//   state.DoString("btn:GetComponent('Button').onClick:AddListener(function() print('hi') end)");
#pragma once

#include "lua/lua_fwd.h"

namespace ui {

void RegisterLuaApi(lua::LuaState& state);

}  // namespace ui
