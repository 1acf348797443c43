/*
 * Writes a region's number to its label, runs a stored list of show, hide, move and scale commands
 * on the object that carries them, and points stored handles at the clones when components are
 * copied.
 */
#include "scene/map_region.h"

#include <string>

#include "engine/text_label.h"

namespace ZuFramework {

void MapRegion::SetRegionIndex(int _idx) {
  regionIndex = _idx;
  // The index is stored first, so a region without an unlocked display still takes its number;
  // only the label is skipped.
  if (!regionUnlock) return;
  engine::Transform* text = regionUnlock->Find("IndexText");
  auto* label = text != nullptr ? text->gameObject()->GetComponent<engine::TextLabel>() : nullptr;
  if (label != nullptr) label->SetText(std::to_string(_idx));
}

void MapRegion::RemapReferences(const engine::CloneMap& map) {
  regionLock = map.Map(regionLock);
  regionUnlock = map.Map(regionUnlock);
  regionPreUnlock = map.Map(regionPreUnlock);
}

void MapBuilding::RemapReferences(const engine::CloneMap& map) {
  for (auto& building : buildings) building = map.Map(building);
  propOutPos = map.Map(propOutPos);
}

void MapRegionChange::ExecuteCommands() {
  // A copy: a command that reaches a script could change the list.
  const std::vector<BaseChangeCommand> commands = commandList;
  for (const auto& command : commands) Apply(command);
}

void MapRegionChange::Apply(const BaseChangeCommand& command) {
  switch (command.commandType) {
    case ChangeCommandType::Show:
      gameObject()->SetActive(true);
      break;
    case ChangeCommandType::Hide:
      gameObject()->SetActive(false);
      break;
    case ChangeCommandType::Move:
      // Positions and scales are local and absolute, not offsets: a Move to (1, 0, 2) run twice
      // still ends at (1, 0, 2).
      transform()->SetLocalPosition(command.toPos);
      break;
    case ChangeCommandType::Scale:
      transform()->SetLocalScale(command.toScale);
      break;
    default:
      break;
  }
}

void MapRegionChange::RemapReferences(const engine::CloneMap& map) {
  mapBaseObj = map.Map(mapBaseObj);
}

}  // namespace ZuFramework
