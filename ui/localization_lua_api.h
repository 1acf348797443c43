// The scripts' view of the fonts and localized texts: ZuFramework.FontManager
// (Instance, LoadFonts with a Lua callback, SetFont) and
// ZuFramework.LocalizeText (fontName). Part of the UI kit's registration.
//
//   ZuFramework::UIKit::RegisterLocalizationLuaApi(state);   // from ui/register.cpp
#pragma once

#include "lua/lua_fwd.h"

namespace ZuFramework::UIKit {

void RegisterLocalizationLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::UIKit
