/*
 * Binds the font manager and the localized text to Lua, as thin lambdas that pass each call to the
 * C++ object. The load callback is the one part with a lifetime to manage: its reference travels
 * inside the closure given to LoadFonts.
 */
#include "ui/localization_lua_api.h"

#include <string>

#include "engine/ui/text.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "script/lua_function_helper.h"
#include "ui/font_manager.h"
#include "ui/localize_text.h"

namespace ZuFramework::UIKit {

void RegisterLocalizationLuaApi(lua::LuaState& state) {
  lua::ClassBuilder<FontManager>(state, "ZuFramework.FontManager")
      .Base<ZuComponent>()
      .StaticProperty("Instance", [] { return FontManager::Instance(); })
      // The Lua callback is called once when the load ends, then released.
      .Method("LoadFonts",
              [](FontManager& m, const std::string& path, lua::LuaFunctionPtr callback) {
                // Moving the reference into the closure keeps the Lua function held after this
                // binding has returned, until the load reports back.
                m.LoadFonts(path, [callback = std::move(callback)] {
                  LuaFunctionHelper::Call(callback);
                  LuaFunctionHelper::Dispose(callback);
                });
              })
      .Method("SetFont", [](const FontManager& m, ui::Text* text, const std::string& fontName) {
        m.SetFont(text, fontName);
      });
  lua::ClassBuilder<LocalizeText>(state, "ZuFramework.LocalizeText")
      .Base<engine::Component>()
      .Property(
          "fontName", [](const LocalizeText& t) { return t.fontName(); },
          [](LocalizeText& t, const std::string& name) { t.SetFontName(name); });
}

}  // namespace ZuFramework::UIKit
