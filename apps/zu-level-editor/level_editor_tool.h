// zu-level-editor's commands: one editing session over a data folder, driven
// one command line at a time, with what the panels show printed as text.
//
//   zuleveleditor::LevelEditorTool tool("/tmp/data", std::cout);   // prepares the folders
//   tool.Run("create-level");
//   tool.Run("select 2 3");
//   tool.Run("place 1203 1");
//   tool.Run("save");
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
class UIItemRight;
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
};

}  // namespace zuleveleditor
