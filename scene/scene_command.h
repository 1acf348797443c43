// Story-scene commands: SceneCommandArg (one command as the story tool
// wrote it: wait, camera move, animation, dialogue, asset load, event),
// SceneCommandArgList (the ordered list the scripts read and edit) and
// SceneCommand, the behaviour holding a scene's task and its list; the tool
// exports the list as one JSON file per task below the project folder.
//
//   auto* command = go->AddComponent<SceneCommand>();
//   command->sceneName = "Forest"; command->taskID = 12;
//   command->SceneCommandList->Add(std::make_shared<SceneCommandArg>());   // a "Wait"
//   command->ExportJson();   // <project>/Assets/GameAssets/StoryScene/Forest/SceneCommand/12.json
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"

namespace ZuFramework {

// One command. Strings other than cmdType start unset (written as null).
struct SceneCommandArg {
  // The command kinds the story tool offers, in its order; a new command is
  // the first ("Wait").
  static const std::vector<std::string>& cmdTypeList();

  std::optional<std::string> cmdType = cmdTypeList().front();
  bool async = false;
  float duration = 0;
  engine::Handle<engine::GameObject> refTargetObj;
  std::optional<std::string> targetObj;
  float posX = 0;
  float posY = 0;
  float zoom = 0;
  std::optional<std::string> aniName;
  bool loop = false;
  std::int32_t dialogueGroupID = 0;
  bool isDestroy = false;
  std::optional<std::string> assetPath;
  std::optional<std::string> eventKey;
};

// The ordered list of a SceneCommand, shared by the component and the
// scripts that hold it. Indexes count from 0.
class SceneCommandArgList {
 public:
  using Item = std::shared_ptr<SceneCommandArg>;

  std::vector<Item> items;

  int Count() const { return static_cast<int>(items.size()); }
  void Add(Item item) { items.push_back(std::move(item)); }
  // std::out_of_range outside 0 .. Count (Insert) / 0 .. Count - 1 (others).
  void Insert(int index, Item item);
  const Item& Get(int index) const;
  void Set(int index, Item item);
  void RemoveAt(int index);
  // Removes the first entry that is this command; whether there was one.
  bool Remove(const Item& item);
  int IndexOf(const Item& item) const;
  void Clear() { items.clear(); }
  // Orders by the comparison (negative: a before b), keeping equal entries
  // in their order; a throwing comparison leaves the list as it was.
  void Sort(const std::function<int(const Item&, const Item&)>& compare);
  // The first command the predicate accepts; null when none.
  Item Find(const std::function<bool(const Item&)>& match) const;
};

class SceneCommand : public engine::Component {
 public:
  SceneCommand() = default;
  SceneCommand(const SceneCommand& other);

  // Where ExportJson writes: set by the application; the working folder
  // while unset (an empty path).
  static void SetProjectFolder(std::filesystem::path folder);
  static const std::filesystem::path& projectFolder();

  std::string sceneName;
  std::int32_t taskID = 0;
  std::shared_ptr<SceneCommandArgList> SceneCommandList = std::make_shared<SceneCommandArgList>();

  // The relative path of the task's file (below the project folder).
  // std::invalid_argument for a scene name that is not a plain folder name
  // (a separator, "." or "..", a drive, a NUL).
  std::filesystem::path ExportPath() const;
  // The list as one JSON array of the commands' 14 keys each, compact, in
  // UTF-8. Floats are written in the shortest form that reads back as the
  // same float.
  std::string ExportText() const;
  // Writes ExportText to ExportPath below the project folder, creating its
  // folders and replacing an earlier file. Nothing is written for an empty
  // scene name, a task id below 1 or an empty list. A refused scene name is
  // std::invalid_argument and writes nothing.
  void ExportJson() const;
  // Removes every command, from the last to the first.
  void DeleteCache();

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuFramework
