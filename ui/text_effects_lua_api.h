// The text effects for the scripts: ExText (with the UI text's own
// members), Italic, TextEffect and ZuFramework.Utility.StringToColor32;
// registered by ZuFramework::UIKit::RegisterLuaApi (ui/register.h).
//
//   ZuFramework::UIKit::RegisterTextEffectsLuaApi(state);
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework::UIKit {

void RegisterTextEffectsLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::UIKit
