// The audio player's script side (library zu_ui_kit): ZuFramework.AudioType,
// ZuFramework.AudioPlayer with the Lua end functions wrapped through
// LuaFunctionHelper, ZuFramework.Utility.DealClickAudio, and the template
// types of ClickAudio and of the screen adaptation components.
//
//   RegisterAudioLuaApi(state);             // from UIKit::RegisterLuaApi, after the script host's Utility
//   RegisterAudioAndAdaptationTypes(registry);
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"
#include "lua/lua_ref.h"
#include "ui/audio_player.h"

namespace ZuFramework::UIKit {

// A Lua function as an end function: called through LuaFunctionHelper::Call
// (errors caught and logged), disposed through LuaFunctionHelper::Dispose
// when the last copy goes. A null function is none.
AudioEndFunction LuaEndFunction(lua::LuaFunctionPtr fn);

void RegisterAudioLuaApi(lua::LuaState& state);
void RegisterAudioAndAdaptationTypes(di::TypeRegistry& registry);

}  // namespace ZuFramework::UIKit
