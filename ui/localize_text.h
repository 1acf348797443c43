// LocalizeText: asks the scripts for a text's words when it wakes. It gives
// its UI text the font table's font of its font name, then calls the Lua
// global "OnLocalizeText" with the text (the ExText when it is one) and its
// key trimmed of white space. Acts once; both fields come from the template.
//
//   auto* localized = label->AddComponent<ZuFramework::LocalizeText>();   // adds a UI text if none
//   // template fields: "_key": " shop.title ", "_fontName": "Title"
//
// Main thread only.
#pragma once

#include <string>

#include "engine/component.h"

namespace ZuFramework {

class LocalizeText : public engine::Component {
 public:
  static constexpr const char* kLuaFunction = "OnLocalizeText";

  std::string _key;
  std::string _fontName = "Default";

  const std::string& fontName() const { return _fontName; }
  void SetFontName(std::string name) { _fontName = std::move(name); }

  void AddRequiredComponents(engine::GameObject& object) override;
  void Awake() override;
};

}  // namespace ZuFramework
