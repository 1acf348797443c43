// The texts the editor's panels put on the message line, and the labels of
// their ID and name texts, in one place so every panel words a situation the
// same way.
//
//   manager.ShowMessage(EditorMessages::kNoItem);
//   manager.ShowMessage(EditorMessages::NoPropData(item.itemID, item.level));
#pragma once

#include <string>
#include <string_view>

namespace ZuFramework::Editor {

struct EditorMessages {
  static constexpr std::string_view kNothingSelected = "Nothing selected yet";
  static constexpr std::string_view kNoSpawnerFound = "No spawner found";
  static constexpr std::string_view kNoSpawnerSelected = "No spawner selected";
  static constexpr std::string_view kWeightNegative = "Weight cannot be negative";
  static constexpr std::string_view kNoPropsOfType = "There are no props of this type";
  static constexpr std::string_view kNoItem = "No item";
  static constexpr std::string_view kEnterValidWeight = "Please enter a valid weight";
  static constexpr std::string_view kTemplateNameEmpty = "Template name is empty";  // a warning log line

  static constexpr std::string_view kIDLabel = "ID:";
  static constexpr std::string_view kNameLabel = "Name:";

  static std::string NoPropData(int id, int level) {
    return "No prop data found for id " + std::to_string(id) + ", level " + std::to_string(level);
  }
};

}  // namespace ZuFramework::Editor
