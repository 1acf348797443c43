// The scripts' RichText class: ZuFramework.RichText, a kind of
// Engine.UI.Text (docs/content.md).
//
//   RegisterRichTextLuaApi(state);   // from the kit's RegisterLuaApi
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework::UIKit {

void RegisterRichTextLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::UIKit
