/*
 * Does all its work in Awake, in two independent steps: the font from the font manager, then the
 * words from a Lua function. Without a font manager, a Lua manager or the Lua function, the step
 * concerned is skipped silently.
 */
#include "ui/localize_text.h"

#include <string_view>

#include "engine/component_lookup.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "script/lua_function_helper.h"
#include "script/lua_manager.h"
#include "tasks/main_thread_check.h"
#include "ui/ex_text.h"
#include "ui/font_manager.h"

namespace ZuFramework {
namespace {

std::string Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  std::size_t first = text.find_first_not_of(kBlanks);
  // A text of blanks only has no first position, and substr would throw on npos.
  if (first == std::string_view::npos) return {};
  // For " shop.title " first is 1 and the last non-blank is 10, so 10 characters are kept.
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace

void LocalizeText::AddRequiredComponents(engine::GameObject& object) {
  engine::RequireComponent<ui::Text>(object);
}

void LocalizeText::Awake() {
  ZU_DCHECK_MAIN_THREAD();
  auto* exText = GetComponent<ExText>();
  auto* text = GetComponent<ui::Text>();
  if (auto* fonts = FontManager::Instance()) fonts->SetFont(text, _fontName);
  auto* lua = LuaManager::Instance();
  if (lua == nullptr || text == nullptr) return;
  lua::LuaFunctionPtr localize = lua->GetFunction(kLuaFunction);
  if (!localize) return;
  if (exText != nullptr) {
    LuaFunctionHelper::Call(localize, exText, Trimmed(_key));
  } else {
    LuaFunctionHelper::Call(localize, text, Trimmed(_key));
  }
  // The function is looked up afresh for each text, so this reference is released right after its
  // one call.
  LuaFunctionHelper::Dispose(localize);
}

}  // namespace ZuFramework
