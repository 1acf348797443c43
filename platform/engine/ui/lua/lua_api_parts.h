// The parts of ui::RegisterLuaApi, one file each. Internal to zu_engine_ui_lua.
#pragma once

namespace lua {
class LuaState;
}

namespace ui::lua_api {

// RectTransform, RectTransformUtility, Canvas, CanvasScaler, CanvasGroup,
// GraphicRaycaster, EventSystem, PointerEventData, RaycastResult, EventTrigger.
void RegisterLayout(lua::LuaState& state);
// Graphic, MaskableGraphic, Image, RawImage, Text, Font, Texture2D, Sprite, SpriteAtlas.
void RegisterGraphics(lua::LuaState& state);
// The events and actions, Selectable and the controls, InputField, ScrollRect.
void RegisterControls(lua::LuaState& state);

}  // namespace ui::lua_api
