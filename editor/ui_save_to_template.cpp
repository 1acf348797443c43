#include "editor/ui_save_to_template.h"

#include <string>

#include "editor/editor_messages.h"
#include "editor/level_manager.h"
#include "engine/console.h"

namespace ZuFramework::Editor {

void UISaveToTemplate::SaveTemplte() {
  // A copy: the save destroys this dialog, field and all, before it uses the name.
  const std::string name = tempName.text;
  if (name.empty()) engine::Console::Warning(EditorMessages::kTemplateNameEmpty);
  manager_.SaveTemplate(name);
}

}  // namespace ZuFramework::Editor
