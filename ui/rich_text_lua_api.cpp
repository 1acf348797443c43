/*
 * Binds RichText for scripts: assigning text goes through RichText::SetText, so tags are parsed
 * and nodes rebuilt unless the string equals the current source. Reading text uses the getter
 * inherited from the base text, while GetOriginalText returns the source with its tags.
 */
#include "ui/rich_text_lua_api.h"

#include <optional>
#include <string>

#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "ui/rich_text.h"

namespace ZuFramework::UIKit {

void RegisterRichTextLuaApi(lua::LuaState& state) {
  lua::ClassBuilder<RichText>(state, "ZuFramework.RichText")
      .Base<ui::Text>()
      .Property(
          "text", [](const RichText& t) { return t.text(); },
          // nil is the empty text.
          [](RichText& t, std::optional<std::string> s) { t.SetText(s.value_or(std::string())); })
      .Method("GetOriginalText", [](const RichText& t) { return t.GetOriginalText(); })
      .Method("Rebuild", &RichText::Rebuild)
      .Method("ClearNodes", &RichText::ClearNodes)
      .Method("GetGameObject", [](const RichText& t, const std::string& id) { return t.GetGameObject(id); })
      .Method("RegHyperLinkHandler", &RichText::RegHyperLinkHandler);
}

}  // namespace ZuFramework::UIKit
