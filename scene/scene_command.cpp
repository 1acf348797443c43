#include "scene/scene_command.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/write_whole_file.h"

namespace ZuFramework {

namespace {

std::filesystem::path& ProjectFolder() {
  static std::filesystem::path folder;
  return folder;
}

void CheckIndex(int index, std::size_t size, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= size)
    throw std::out_of_range(std::string("SceneCommandArgList.") + what + ": index " + std::to_string(index) +
                            " is outside 0.." + std::to_string(static_cast<long>(size) - 1));
}

// The float's shortest decimal form, read as a double: the JSON writer then
// prints it as that form (0.1, not 0.10000000149011612).
double ShortestDouble(float value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc{}) return value;
  double out = value;
  std::from_chars(text, end, out);
  return out;
}

nlohmann::ordered_json Text(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json Write(const SceneCommandArg& arg) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["cmdType"] = Text(arg.cmdType);
  j["async"] = arg.async;
  j["duration"] = ShortestDouble(arg.duration);
  // The tool edits the reference; its file keeps the key, and the client
  // reads commands by the other fields.
  j["refTargetObj"] = nullptr;
  j["targetObj"] = Text(arg.targetObj);
  j["posX"] = ShortestDouble(arg.posX);
  j["posY"] = ShortestDouble(arg.posY);
  j["zoom"] = ShortestDouble(arg.zoom);
  j["aniName"] = Text(arg.aniName);
  j["loop"] = arg.loop;
  j["dialogueGroupID"] = arg.dialogueGroupID;
  j["isDestroy"] = arg.isDestroy;
  j["assetPath"] = Text(arg.assetPath);
  j["eventKey"] = Text(arg.eventKey);
  return j;
}

// A scene name becomes one folder name: nothing that leaves the story
// scene folder or names another drive.
void CheckSceneName(const std::string& name) {
  const bool refused = name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos ||
                       name.find('\0') != std::string::npos;
  if (refused)
    throw std::invalid_argument("SceneCommand.ExportJson: the scene name \"" + name +
                                "\" is not a folder name (no separators, drives, \".\" or \"..\")");
}

}  // namespace

const std::vector<std::string>& SceneCommandArg::cmdTypeList() {
  static const std::vector<std::string> list{"Wait",         "CameraMove", "PlayAnim",
                                             "ShowDialogue", "AssetLoad",  "InvokeEvent"};
  return list;
}

void SceneCommandArgList::Insert(int index, Item item) {
  if (index != Count()) CheckIndex(index, items.size(), "Insert");
  items.insert(items.begin() + index, std::move(item));
}

const SceneCommandArgList::Item& SceneCommandArgList::Get(int index) const {
  CheckIndex(index, items.size(), "Get");
  return items[static_cast<std::size_t>(index)];
}

void SceneCommandArgList::Set(int index, Item item) {
  CheckIndex(index, items.size(), "Set");
  items[static_cast<std::size_t>(index)] = std::move(item);
}

void SceneCommandArgList::RemoveAt(int index) {
  CheckIndex(index, items.size(), "RemoveAt");
  items.erase(items.begin() + index);
}

bool SceneCommandArgList::Remove(const Item& item) {
  auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

int SceneCommandArgList::IndexOf(const Item& item) const {
  auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void SceneCommandArgList::Sort(const std::function<int(const Item&, const Item&)>& compare) {
  std::vector<Item> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Item& a, const Item& b) { return compare(a, b) < 0; });
  items = std::move(sorted);
}

SceneCommandArgList::Item SceneCommandArgList::Find(const std::function<bool(const Item&)>& match) const {
  for (const auto& item : items) {
    if (match(item)) return item;
  }
  return nullptr;
}

SceneCommand::SceneCommand(const SceneCommand& other)
    : engine::Component(other),
      sceneName(other.sceneName),
      taskID(other.taskID),
      SceneCommandList(std::make_shared<SceneCommandArgList>()) {
  // A copy has commands of its own, as a stored scene read back would.
  for (const auto& item : other.SceneCommandList->items)
    SceneCommandList->items.push_back(item ? std::make_shared<SceneCommandArg>(*item) : nullptr);
}

void SceneCommand::SetProjectFolder(std::filesystem::path folder) {
  ProjectFolder() = std::move(folder);
}

const std::filesystem::path& SceneCommand::projectFolder() {
  return ProjectFolder();
}

std::filesystem::path SceneCommand::ExportPath() const {
  CheckSceneName(sceneName);
  return std::filesystem::path("Assets/GameAssets/StoryScene") / sceneName / "SceneCommand" /
         (std::to_string(taskID) + ".json");
}

std::string SceneCommand::ExportText() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& item : SceneCommandList->items) list.push_back(item ? Write(*item) : nullptr);
  return list.dump();
}

void SceneCommand::ExportJson() const {
  if (sceneName.empty() || taskID < 1 || !SceneCommandList || SceneCommandList->items.empty()) return;
  std::filesystem::path path = projectFolder() / ExportPath();
  std::filesystem::create_directories(path.parent_path());
  engine::WriteWholeFile(path, ExportText());
}

void SceneCommand::DeleteCache() {
  auto& items = SceneCommandList->items;
  while (!items.empty()) items.pop_back();
}

void SceneCommand::RemapReferences(const engine::CloneMap& map) {
  for (auto& item : SceneCommandList->items) {
    if (item) item->refTargetObj = map.Map(item->refTargetObj);
  }
}

}  // namespace ZuFramework
