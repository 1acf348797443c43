// zu-level-editor's commands: one editing session over a data folder, driven
// one command line at a time, with what the panels show printed as text.
//
//   zuleveleditor::LevelEditorTool tool("/tmp/data", std::cout);   // prepares the folders
//   tool.Run("create-level");
//   tool.Run("select 2 3");
//   tool.Run("place 1203 1");
//   tool.Run("save");
//   tool.Run("back");
//   tool.Run("spawners");            // the spawner panel
//   tool.Run("spawner 201 1");
//   tool.Run("spawn add active 1203 1 5 web");
//
// A command that cannot run (unknown, bad arguments, a control the panel in
// front does not show) is a ToolError; storage errors pass on with the
// file's path in their message. docs/level-editor.md lists the commands.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/level_manager.h"

namespace ZuFramework::Editor {
class UIEditorLevel;
class UIEditorSpawn;
class UIItemInfo;
class UIItemRight;
struct SpawnItemView;
}  // namespace ZuFramework::Editor

namespace zuleveleditor {

class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LevelEditorTool {
 public:
  // Makes root the application's data folder, creates the editor's folders
  // there (the JSON folder's configs, Levels, Spawn and Templates, the Lua
  // folder's Levels) and starts the session, which reads the prop tables.
  LevelEditorTool(const std::filesystem::path& root, std::ostream& out);
  ~LevelEditorTool();

  // Runs one command line; blank lines and lines starting with "#" do nothing.
  void Run(std::string_view line);

  ZuFramework::Editor::LevelManager& session() { return *session_; }

 private:
  using Words = std::vector<std::string>;
  using UIEditorLevel = ZuFramework::Editor::UIEditorLevel;
  using UIEditorSpawn = ZuFramework::Editor::UIEditorSpawn;
  using UIItemInfo = ZuFramework::Editor::UIItemInfo;
  using SpawnItemView = ZuFramework::Editor::SpawnItemView;
  using SpawnItemViews = std::vector<std::unique_ptr<SpawnItemView>>;
  using SpawnState = ZuFramework::Editor::SpawnState;

  void Levels(const Words& words);
  void CreateLevel(const Words& words);
  void Enter(const Words& words);
  void Rename(std::string_view name);
  void Show(const Words& words);
  void Resize(const Words& words);
  void Select(const Words& words);
  void Key(const Words& words);
  void Cell(const Words& words);
  void NoCell(const Words& words);
  void Place(const Words& words);
  void Picker(const Words& words);
  void Template(const Words& words);
  void Drop(const Words& words);
  void Clear(const Words& words);
  void Blocks(const Words& words);
  void Zoom(const Words& words);
  void Pan(const Words& words);
  void Save(const Words& words);
  void Back(const Words& words);
  void Frame(const Words& words);

  // The spawner panel, the item panel and templates (level_editor_tool_panels.cpp).
  void Spawners(const Words& words);
  void Spawner(const Words& words);
  void Spawn(const Words& words);
  void Item(const Words& words);
  void BlockSpawn(const Words& words);
  void TemplateSave(const Words& words);
  void TemplateList(const Words& words);
  // The spawner panel, or a ToolError when it is not open.
  UIEditorSpawn& SpawnerPanel();
  // The level panel's item panel.
  UIItemInfo& ItemPanel();
  // The item panel's spawn list, or a ToolError while it is hidden.
  UIItemInfo& BlockSpawnList();
  // "active" or "passive".
  SpawnState ParseSide(const std::string& word);
  // The view of 1-based position `word` among views.
  SpawnItemView& EntryAt(const SpawnItemViews& views, const std::string& word, const std::string& where);
  // What a spawn entry command gives from words[first] on: ID LEVEL WEIGHT [web].
  struct EntryArguments {
    int id = 0;
    int level = 0;
    std::string weight;  // typed into the weight field as it stands
    bool web = false;
  };
  EntryArguments ParseEntryArguments(const Words& words, std::size_t first);
  // In the open spawn-entry pop-up: the prop is picked from the item picker
  // when it is not the one shown, the web and the weight are set, then Sure.
  // A pop-up left open (a refused weight) is closed.
  void ConfirmSpawnEntry(const EntryArguments& entry);
  void PrintSpawners();
  void PrintSide(SpawnState side);
  void PrintItemPanel();
  void PrintEntries(const SpawnItemViews& views);
  // The command line after its first n words, trimmed.
  std::string RestAfter(std::size_t n) const;

  // The level panel, or a ToolError when none is open.
  UIEditorLevel& LevelPanel();
  // A ToolError while a level panel covers the main panel.
  void RequireMainPanel();
  // A touch of a cell: a click on its item view when it has one, else a
  // touch of the grid at the cell's centre.
  void TouchCell(int row, int col);
  void PrintSelection();
  void PrintEntered();
  void PrintPicker(const std::string& title, const ZuFramework::Editor::PropPicker& picker);

  std::ostream& out_;
  std::unique_ptr<ZuFramework::Editor::LevelManager> session_;
  bool pickerShown_ = false;  // a picker was shown by the running command
  int messagesShown_ = 0;     // messages shown by the running command
  std::string line_;          // the running command line
};

}  // namespace zuleveleditor
