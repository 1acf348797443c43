/*
 * Turns text commands into operations on a level-editing session and prints what its panels hold
 * afterwards. Run splits a line, resets the per-command state and calls the handler for the first
 * word. The handlers here check the argument count and the panel they need, then set the panel's
 * fields and call its event methods, as typing, clicks and key presses would. Commands on cells
 * need a level opened by "enter" or "create-level", and the level list can be used again only
 * after "back". Messages print as the session raises them, while pickers print after the handler
 * has returned.
 */
#include "level_editor_tool.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

#include "editor/json_file_utils.h"
#include "editor/level_data_manager.h"
#include "editor/ui_editor_level.h"
#include "editor/ui_editor_main.h"
#include "editor/ui_editor_spawn.h"
#include "editor/ui_item_right.h"
#include "editor/ui_item_select.h"
#include "engine/application.h"
#include "tool_words.h"

namespace zuleveleditor {

namespace fs = std::filesystem;
using namespace ZuFramework::Editor;

namespace {

// Cell arguments far off the grid are refused before any arithmetic on them.
constexpr int kCellArgumentLimit = 1000;

// Zero and negative numbers inside the limit pass, so "select 0 -3" still reaches the panel, while
// 1001 is refused here.
int ParseCell(const std::string& text, const char* what) {
  return ParseInt(text, what, -kCellArgumentLimit, kCellArgumentLimit);
}

// The whole text must be used up: "1.5x" stops at the x and is refused, as are an empty text and a
// leading space or "+". from_chars ignores the locale, so the decimal separator is the point
// everywhere.
float ParseFloat(const std::string& text, const char* what) {
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan" as numbers, hence the separate finite check; later range
  // tests such as the one in Frame rely on it.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw ToolError(std::string(what) + " must be a number, not \"" + text + "\"");
  }
  return value;
}

std::string Fixed(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// One cell of `show`: its state (upper case while its base is shown), then
// what lies on it.
std::string CellToken(const UIEditorLevel& panel, const LevelData& level, int row, int col) {
  // One index serves the level's gridList and itemDataList as well as the panel's gridBase, so the
  // token can set the stored data beside what is shown.
  const int i = LevelManager::GetIdxByRowCol(row, col);
  // A state a file may hold beyond the three is shown as "?".
  const int state = static_cast<int>(level.gridList[i].state) + 1;
  // The stored states -1, 0 and 1 become positions 0, 1 and 2 in these strings. State 0 with its
  // base shown gives "E", without it "e"; a stored 4 becomes 5 and falls through to "?".
  const char* states = panel.gridBase[i] ? "NEI" : "nei";
  std::string token(1, state >= 0 && state <= 2 ? states[state] : '?');
  if (const UIItemRight* view = panel.ViewAt(row, col)) {
    token += IdLevel(*view->_itemData);
    if (view->spriderWeb) token += "~";
    if (const auto& overlay = view->blockSpawnItem; overlay && overlay->_itemData) {
      token += "+" + IdLevel(*overlay->_itemData);
      if (overlay->spriderWeb) token += "~";
    }
  } else if (const auto& item = level.itemDataList[i]; item && item->level != 0) {
    token += "(" + IdLevel(*item) + ")";  // in the level, shown by no view
  }
  // The mark goes in front last, and it counts towards the token's length when Show works out the
  // column width.
  if (panel.selectRow == row && panel.selectCol == col) token = "*" + token;
  return token;
}

void PrintTemplates(std::ostream& out, const char* title,
                    const std::vector<std::unique_ptr<TemplateItemView>>& views) {
  out << title << ":";
  if (views.empty()) out << " none";
  for (const auto& view : views) {
    // A template without item data is printed as a default ItemData, which keeps the line's layout
    // and avoids dereferencing null.
    const ItemData item = view->data->itemData ? *view->data->itemData : ItemData{};
    out << " " << view->data->templateID << " \"" << view->TextName << "\" " << IdLevel(item)
        << (view->ImageSpiderWeb ? "~" : "");
  }
  out << "\n";
}

}  // namespace

// The order matters: the data path is set and the folders exist before the session is created,
// because the session reads its tables from there as it starts. Folders already present are left
// as they are; a failure to create one throws out of the constructor.
LevelEditorTool::LevelEditorTool(const fs::path& root, std::ostream& out) : out_(out) {
  engine::Application::SetDataPath(root);
  const fs::path json = root / JsonFileUtils::folderName;
  const fs::path lua = root / JsonFileUtils::folderLuaName;
  for (const fs::path& folder :
       {json / "configs", json / "Levels", json / "Spawn", json / "Templates", lua / "Levels"})
    fs::create_directories(folder);
  session_ = std::make_unique<LevelManager>();
  // The handlers are attached once the session exists, so a message raised during its construction
  // is not printed. They capture this, which stays valid because the class can be neither copied
  // nor moved. The stream passed in must outlive the tool.
  session_->messageShown.Add([this](const std::string& text) {
    ++messagesShown_;
    out_ << "message: " << text << "\n";
  });
  // Only notes that a picker appeared. Run prints it after the command, so one that opened and
  // closed again within the same command leaves no output.
  session_->pickerShown.Add([this](const PropPicker&) { pickerShown_ = true; });
}

LevelEditorTool::~LevelEditorTool() = default;

void LevelEditorTool::Run(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == '#') return;
  const Words words = SplitWords(line);
  const std::string& name = words[0];
  // Reset before dispatch, so a command that threw leaves no flag behind for the next one. A
  // picker still open from an earlier command is not printed again unless it is shown anew.
  pickerShown_ = false;
  messagesShown_ = 0;
  line_ = std::string(line);
  using Handler = void (LevelEditorTool::*)(const Words&);
  // Built on the first call and shared by all tools, which works because the entries are member
  // pointers applied to this. A new command needs an entry here and a handler taking Words.
  static const std::map<std::string, Handler, std::less<>> handlers = {
      {"levels", &LevelEditorTool::Levels},
      {"create-level", &LevelEditorTool::CreateLevel},
      {"enter", &LevelEditorTool::Enter},
      {"show", &LevelEditorTool::Show},
      {"resize", &LevelEditorTool::Resize},
      {"select", &LevelEditorTool::Select},
      {"key", &LevelEditorTool::Key},
      {"cell", &LevelEditorTool::Cell},
      {"no-cell", &LevelEditorTool::NoCell},
      {"place", &LevelEditorTool::Place},
      {"picker", &LevelEditorTool::Picker},
      {"template", &LevelEditorTool::Template},
      {"drop", &LevelEditorTool::Drop},
      {"clear", &LevelEditorTool::Clear},
      {"blocks", &LevelEditorTool::Blocks},
      {"zoom", &LevelEditorTool::Zoom},
      {"pan", &LevelEditorTool::Pan},
      {"save", &LevelEditorTool::Save},
      {"back", &LevelEditorTool::Back},
      {"frame", &LevelEditorTool::Frame},
      {"spawners", &LevelEditorTool::Spawners},
      {"spawner", &LevelEditorTool::Spawner},
      {"spawn", &LevelEditorTool::Spawn},
      {"item", &LevelEditorTool::Item},
      {"block-spawn", &LevelEditorTool::BlockSpawn},
  };
  // Handled apart from the table because the name is taken from the raw line, not from the split
  // words: "rename My  Level" keeps both inner spaces. The trimmed line starts with the command
  // word, so cutting its length leaves just the argument.
  if (name == "rename") {
    Rename(Trim(line.substr(name.size())));
  } else if (const auto it = handlers.find(name); it != handlers.end()) {
    (this->*(it->second))(words);
  } else {
    throw ToolError("unknown command \"" + name + "\"");
  }
  // A picker still open at the end of a command is printed with its entries.
  if (pickerShown_ && session_->IsItemSelectShown()) PrintPicker("item picker", *session_->itemSelect);
  if (pickerShown_ && session_->blockChange) PrintPicker("block picker", *session_->blockChange);
}

// ---- The main panel

void LevelEditorTool::RequireMainPanel() {
  // The main panel is taken to be in front when neither other panel exists; each refusal names the
  // panel that is in the way.
  if (session_->editorLevel) throw ToolError("a level is open; \"back\" returns to the level list");
  if (session_->editorSpawn) throw ToolError("the spawner panel is open; \"back\" returns to the level list");
}

void LevelEditorTool::Levels(const Words& words) {
  // The count leaves out the command word itself, so 0 means that the command stands alone.
  RequireCount(words, 0, "levels");
  RequireMainPanel();
  const Dropdown& levels = session_->editorMain().lvDP;
  out_ << "levels: " << levels.options().size() << "\n";
  for (std::size_t i = 0; i < levels.options().size(); ++i) {
    // The dropdown counts from 0 and the listing from 1: with value 1, the second line reads "* 2"
    // and its name. The printed number is the one "enter" takes.
    out_ << (static_cast<int>(i) == levels.value() ? "* " : "  ") << i + 1 << " " << levels.options()[i]
         << "\n";
  }
}

void LevelEditorTool::CreateLevel(const Words& words) {
  RequireCount(words, 0, "create-level");
  RequireMainPanel();
  session_->editorMain().CreateLevel();
  PrintEntered();
}

void LevelEditorTool::Enter(const Words& words) {
  if (words.size() > 2) throw ToolError("usage: enter [N]");
  RequireMainPanel();
  UIEditorMain& main = session_->editorMain();
  if (words.size() == 2) {
    // Checked before parsing, since an empty list would leave the range 1 to 0, which no number
    // can meet.
    const int count = static_cast<int>(main.lvDP.options().size());
    if (count == 0) throw ToolError("the level list is empty; \"enter\" alone makes level 1");
    // With three levels, "enter 3" sets the dropdown to 2 and "enter 4" is refused. Without N the
    // dropdown keeps its current choice.
    main.lvDP.SetValueWithoutNotify(ParseInt(words[1], "the level", 1, count) - 1);
  }
  main.EnterLevel();
  PrintEntered();
}

// Reads the name through LevelPanel, so if the main panel opened no level the command ends in a
// ToolError instead of reporting success.
void LevelEditorTool::PrintEntered() {
  out_ << "entered level " << session_->level << " \"" << LevelPanel().ifLevelName.text << "\"\n";
}

// ---- The level panel

UIEditorLevel& LevelEditorTool::LevelPanel() {
  // Select, Key, Picker and Clear call this and drop the result: they want only the check, made
  // before they act on the session.
  if (!session_->editorLevel) throw ToolError("no level is open; \"enter\" or \"create-level\" opens one");
  return *session_->editorLevel;
}

void LevelEditorTool::Rename(std::string_view name) {
  UIEditorLevel& panel = LevelPanel();
  if (name.empty()) throw ToolError("usage: rename NAME");
  // Setting the text does not by itself stand for an edit here; the change method is called by
  // hand right after it.
  panel.ifLevelName.text = std::string(name);
  panel.LevelNameChanged();
}

void LevelEditorTool::Show(const Words& words) {
  RequireCount(words, 0, "show");
  const UIEditorLevel& panel = LevelPanel();
  const LevelData& level = session_->CurrentLevel();
  out_ << "level " << session_->level << " \"" << panel.ifLevelName.text << "\": " << level.maxRow
       << " rows, " << level.maxCol << " columns; ";
  if (panel.HasSelection()) {
    out_ << "selected (" << panel.selectRow << ", " << panel.selectCol << ")";
  } else {
    out_ << "nothing selected";
  }
  out_ << "; zoom " << Fixed(panel.rightTrans.localScale.x) << " at ("
       << Fixed(panel.rightTrans.localPosition.x) << ", " << Fixed(panel.rightTrans.localPosition.y)
       << "); block overlays " << (panel.showSpawnItem ? "on" : "off") << "\n";
  if (panel.uiItemInfo.hasItem && panel.uiItemInfo._itemData) {
    out_ << "item panel: " << IdLevel(*panel.uiItemInfo._itemData) << "\n";
  } else {
    out_ << "item panel: nothing shown\n";
  }

  // Tokens are gathered in index order and looked up again by row and column, so GetRowColByIdx
  // and GetIdxByRowCol must stay inverses of each other.
  std::vector<std::string> tokens;
  std::size_t width = 3;
  for (int i = 0; i < LevelData::kCellCount; ++i) {
    const CellRowCol cell = LevelManager::GetRowColByIdx(i);
    tokens.push_back(CellToken(panel, level, cell.row, cell.col));
    // One space more than the longest token: if that has 6 characters, every column is 7 wide. The
    // starting width of 3 leaves room for two-digit column numbers.
    width = std::max(width, tokens.back().size() + 1);
  }
  // The subtraction is unsigned, so the text must not be longer than width; a longer one would ask
  // for an enormous string.
  const auto pad = [&](const std::string& text) { return text + std::string(width - text.size(), ' '); };
  // Four spaces match the row label below: a number right-aligned in three places, then a space.
  std::string header = "    ";
  for (int col = 1; col <= LevelManager::MAX_COL; ++col) header += pad(std::to_string(col));
  out_ << TrimEnd(header) << "\n";
  int bases = 0;
  int views = 0;
  // Walks the full grid and not just the level's maxRow and maxCol, so bases or views left outside
  // the current size show up too.
  for (int row = 1; row <= LevelManager::MAX_ROW; ++row) {
    std::string label = std::to_string(row);
    out_ << std::string(3 - label.size(), ' ') << label << " ";
    std::string line;
    for (int col = 1; col <= LevelManager::MAX_COL; ++col) {
      const int i = LevelManager::GetIdxByRowCol(row, col);
      line += pad(tokens[i]);
      // These totals count what the panel holds, not what the level data says.
      bases += panel.gridBase[i] ? 1 : 0;
      views += panel.itemList[i] ? 1 : 0;
    }
    out_ << TrimEnd(line) << "\n";
  }
  out_ << "cell bases " << bases << ", item views " << views << "\n";
  PrintTemplates(out_, "global templates", panel.globalParent);
  PrintTemplates(out_, "private templates", panel.privateParent);
}

void LevelEditorTool::Resize(const Words& words) {
  RequireCount(words, 2, "resize ROWS COLS");
  UIEditorLevel& panel = LevelPanel();
  // Typed into the fields as they stand: a text that is not a whole number
  // changes nothing, as in the panel.
  panel.fieldMaxRow.text = words[1];
  // Rows take effect before the column text is even entered, so the two are separate edits, not
  // one change of size.
  panel.fieldMaxRowChanged();
  panel.fieldMaxCol.text = words[2];
  panel.fieldMaxColChanged();
}

void LevelEditorTool::TouchCell(int row, int col) {
  UIEditorLevel& panel = LevelPanel();
  if (UIItemRight* view = panel.ViewAt(row, col)) {
    // Down and up with no drag between them make a click; Drop uses the same pair around OnDrag.
    view->OnPointerDown();
    view->OnPointerUp();
  } else {
    panel.TouchGrid(LevelManager::GetPosByRowCol(row, col));
  }
}

void LevelEditorTool::PrintSelection() {
  const UIEditorLevel& panel = LevelPanel();
  if (panel.HasSelection()) {
    out_ << "selected (" << panel.selectRow << ", " << panel.selectCol << ")\n";
  } else {
    out_ << "nothing selected\n";
  }
}

void LevelEditorTool::Select(const Words& words) {
  RequireCount(words, 2, "select ROW COL");
  LevelPanel();
  TouchCell(ParseCell(words[1], "ROW"), ParseCell(words[2], "COL"));
  // Printed from the panel's state, not from the arguments, so the output shows what the touch
  // really did.
  PrintSelection();
}

void LevelEditorTool::Key(const Words& words) {
  if (words.size() < 2) throw ToolError("usage: key W|A|S|D ...");
  LevelPanel();
  // Keys are collected first and sent together, so one bad word refuses the command before any key
  // takes effect.
  std::string keys;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string key = Lower(words[i]);
    if (key != "w" && key != "a" && key != "s" && key != "d") {
      throw ToolError("a key is one of W, A, S, D, not \"" + words[i] + "\"");
    }
    // "key w D" builds "WD". The cast is needed because toupper is undefined for negative char
    // values.
    keys += static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  }
  session_->Update(EditorFrame(0, keys));  // the keys of one frame, which takes no time
  PrintSelection();
}

void LevelEditorTool::Cell(const Words& words) {
  RequireCount(words, 1, "cell none|empty|item");
  UIEditorLevel& panel = LevelPanel();
  static const std::map<std::string, int> entries = {{"none", 0}, {"empty", 1}, {"item", 2}};
  const auto it = entries.find(Lower(words[1]));
  if (it == entries.end()) throw ToolError("usage: cell none|empty|item");
  // The numbers in the table are dropdown positions, so they must follow the order of its options.
  // The value is set silently and the change method then called once by hand.
  panel.dpGridType.SetValueWithoutNotify(it->second);
  panel.GridTypeChanged(panel.dpGridType.value());
}

void LevelEditorTool::NoCell(const Words& words) {
  RequireCount(words, 1, "no-cell on|off");
  UIEditorLevel& panel = LevelPanel();
  const std::string value = Lower(words[1]);
  if (value != "on" && value != "off") throw ToolError("usage: no-cell on|off");
  panel.toggleGridNull.isOn = value == "on";
  panel.ToggleGridNullChanged();
}

void LevelEditorTool::Place(const Words& words) {
  RequireCount(words, 2, "place ID LEVEL");
  UIEditorLevel& panel = LevelPanel();
  // The full int range is allowed, so an unknown prop is reported by the picker lookup below and
  // not as a parsing error.
  const int id = ParseInt(words[1], "ID", kAnyInt.first, kAnyInt.second);
  const int propLevel = ParseInt(words[2], "LEVEL", kAnyInt.first, kAnyInt.second);
  if (!panel.HasSelection()) throw ToolError("nothing is selected; \"select ROW COL\" selects a cell");
  // The picker opens as a second touch of the selected cell opens it.
  if (!session_->IsItemSelectShown()) TouchCell(panel.selectRow, panel.selectCol);
  // Checked again because a touch need not open the picker, and the lookup below needs an open
  // one.
  if (!session_->IsItemSelectShown()) throw ToolError("the item picker did not open");
  // If no entry matches, the picker stays open: a corrected "place" then skips the touch, and
  // "picker close" shuts it.
  const int entry = session_->itemSelect->FindEntry(id, propLevel);
  if (entry < 0) {
    throw ToolError("the item picker has no entry for prop " + words[1] + " at level " + words[2]);
  }
  session_->itemSelect->ClickEntry(static_cast<std::size_t>(entry));
}

void LevelEditorTool::Picker(const Words& words) {
  RequireCount(words, 1, "picker close");
  if (words[1] != "close") throw ToolError("usage: picker close");
  LevelPanel();
  if (!session_->IsItemSelectShown()) throw ToolError("the item picker is not open");
  session_->itemSelect->ExitSelect();
}

void LevelEditorTool::Template(const Words& words) {
  // "save" and "list" branch off before the count check, since that check demands the three
  // arguments of apply and delete.
  if (words.size() >= 2 && words[1] == "save") return TemplateSave(words);
  if (words.size() >= 2 && words[1] == "list") return TemplateList(words);
  RequireCount(words, 3, "template apply|delete global|private ID");
  UIEditorLevel& panel = LevelPanel();
  const std::string& action = words[1];
  const std::string& list = words[2];
  if ((action != "apply" && action != "delete") || (list != "global" && list != "private")) {
    throw ToolError("usage: template apply|delete global|private ID");
  }
  const int id = ParseInt(words[3], "ID", kAnyInt.first, kAnyInt.second);
  // Only templates the panel currently shows are searched, so the ID must be one that "show"
  // lists.
  const auto& views = list == "global" ? panel.globalParent : panel.privateParent;
  for (const auto& view : views) {
    if (view->data->templateID != id) continue;
    if (action == "apply") {
      panel.ClickTemplate(*view);
    } else {
      panel.ClickTemplateDelete(*view);
    }
    // Leaves at once: after the click neither the view nor the list is touched again, which
    // matters if a delete takes the view out of the list being walked.
    return;
  }
  throw ToolError("the panel shows no " + list + " template " + words[3]);
}

void LevelEditorTool::Drop(const Words& words) {
  RequireCount(words, 4, "drop ROW COL TO_ROW TO_COL");
  UIEditorLevel& panel = LevelPanel();
  // All four numbers are parsed before the view is pressed, so a bad target cannot leave a drag
  // half done.
  const int row = ParseCell(words[1], "ROW");
  const int col = ParseCell(words[2], "COL");
  const int toRow = ParseCell(words[3], "TO_ROW");
  const int toCol = ParseCell(words[4], "TO_COL");
  UIItemRight* view = panel.ViewAt(row, col);
  if (!view) throw ToolError("no item view at (" + words[1] + ", " + words[2] + ")");
  view->OnPointerDown();
  // The drag takes a position, not a cell, so the target is converted first. It must fall between
  // the press and the release.
  view->OnDrag(LevelManager::GetPosByRowCol(toRow, toCol));
  view->OnPointerUp();
}

void LevelEditorTool::Clear(const Words& words) {
  RequireCount(words, 0, "clear");
  LevelPanel();
  session_->ClearSelectItem();
}

void LevelEditorTool::Blocks(const Words& words) {
  RequireCount(words, 0, "blocks");
  UIEditorLevel& panel = LevelPanel();
  panel.ShowBlockSpawnItem();
  out_ << "block overlays " << (panel.showSpawnItem ? "on" : "off") << "\n";
}

// The scale is not set here: the wheel step goes through the session's Update, and the figure
// printed is the scale that results.
void LevelEditorTool::Zoom(const Words& words) {
  RequireCount(words, 1, "zoom in|out");
  UIEditorLevel& panel = LevelPanel();
  if (words[1] != "in" && words[1] != "out") throw ToolError("usage: zoom in|out");
  session_->Update(EditorFrame(0, "", words[1] == "in" ? 1.0f : -1.0f));  // one wheel step in a frame
  out_ << "zoom " << Fixed(panel.rightTrans.localScale.x) << "\n";
}

void LevelEditorTool::Pan(const Words& words) {
  RequireCount(words, 2, "pan X Y");
  // The braces evaluate left to right, so when both numbers are bad it is X that gets reported.
  LevelPanel().DragRight({ParseFloat(words[1], "X"), ParseFloat(words[2], "Y")});
}

void LevelEditorTool::Save(const Words& words) {
  RequireCount(words, 0, "save");
  // The spawner panel takes precedence. With neither panel open, LevelPanel throws, and "saved" is
  // printed only once SaveData has returned.
  if (session_->editorSpawn) {
    session_->editorSpawn->SaveData();
  } else {
    LevelPanel().SaveData();
  }
  out_ << "saved\n";
}

void LevelEditorTool::Back(const Words& words) {
  RequireCount(words, 0, "back");
  if (session_->editorSpawn) {
    // SaveData is not called here; the "saved" in the output rests on BackToMain.
    session_->editorSpawn->BackToMain();
  } else {
    LevelPanel().BackToMain();
  }
  out_ << "saved; back to the level list\n";
}

void LevelEditorTool::Frame(const Words& words) {
  RequireCount(words, 1, "frame SECONDS");
  const float seconds = ParseFloat(words[1], "SECONDS");
  // Zero is accepted and runs a frame in which no time passes. NaN, which would slip through this
  // comparison, was already refused by ParseFloat.
  if (seconds < 0) throw ToolError("SECONDS must not be negative");
  session_->Update(EditorFrame(seconds));
}

void LevelEditorTool::PrintPicker(const std::string& title, const PropPicker& picker) {
  out_ << title << ":";
  if (picker.entries.empty()) out_ << " no entries";
  // Entries print as prop and level, such as "1203:1"; the same two numbers, separated by a space,
  // are the arguments of "place".
  for (const auto& entry : picker.entries) out_ << " " << entry.propID << ":" << entry.propLevel;
  out_ << "\n";
}

}  // namespace zuleveleditor
