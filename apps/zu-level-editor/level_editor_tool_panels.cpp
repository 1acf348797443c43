// zu-level-editor's commands of the spawner panel, the item panel with a
// block's spawn list, and the templates.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "editor/spawn_item_info.h"
#include "editor/spawn_item_view.h"
#include "editor/template_data_manager.h"
#include "editor/ui_editor_level.h"
#include "editor/ui_editor_main.h"
#include "editor/ui_editor_spawn.h"
#include "editor/ui_item_info.h"
#include "editor/ui_item_select.h"
#include "editor/ui_save_to_template.h"
#include "level_editor_tool.h"
#include "tool_words.h"

namespace zuleveleditor {

using namespace ZuFramework::Editor;

namespace {

// Carries out typed commands on the editor's panels by doing what a user's clicks do: it fills a
// widget's field, then calls the panel handler for that field, so the data changes in the panel's
// own code. Adding or changing a spawn entry, for a spawner's side or for a block, runs through
// one shared pop-up routine that picks the prop, sets the web and confirms the weight. The target
// panel has to be open first, or the command ends in a ToolError. A refusal by the panel itself is
// no exception, and what the panel then shows is usually still printed.
const char* SideName(SpawnState side) {
  return side == SpawnState::Active ? "active" : "passive";
}

// The first picker entry of that prop and level, clicked; a ToolError when
// the picker has none.
void ClickPickerEntry(PropPicker& picker, const std::string& title, int id, int level) {
  // A negative result means no entry. It has to be caught before the cast below, which would turn
  // -1 into a huge index.
  const int entry = picker.FindEntry(id, level);
  if (entry < 0) {
    throw ToolError("the " + title + " has no entry for prop " + std::to_string(id) + " at level " +
                    std::to_string(level));
  }
  picker.ClickEntry(static_cast<std::size_t>(entry));
}

}  // namespace

// ---- Shared parts

std::string LevelEditorTool::RestAfter(std::size_t n) const {
  // Works on the raw line instead of the split words, so spacing inside the remaining text
  // survives: from "template save global big  crate" with n = 3 it returns "big  crate". When the
  // line has n words or fewer the view becomes empty and stays empty for the remaining rounds.
  std::string_view rest = Trim(line_);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t end = rest.find_first_of(" \t");
    rest = end == std::string_view::npos ? std::string_view() : Trim(rest.substr(end));
  }
  return std::string(rest);
}

// The match is exact and case-sensitive, and any other word throws, so callers can treat a side
// that is not Active as Passive.
SpawnState LevelEditorTool::ParseSide(const std::string& word) {
  if (word == "active") return SpawnState::Active;
  if (word == "passive") return SpawnState::Passive;
  throw ToolError("a side is active or passive, not \"" + word + "\"");
}

// Entry numbers are the ones PrintEntries shows, counted from 1, so "2" picks views[1]. The result
// refers to the view in the list itself, so use it before the list changes.
SpawnItemView& LevelEditorTool::EntryAt(const SpawnItemViews& views, const std::string& word,
                                        const std::string& where) {
  // An empty list gets its own error, because the range check below would have to offer the
  // impossible range 1 to 0.
  if (views.empty()) throw ToolError(where + " shows no entries");
  const int n = ParseInt(word, "the entry", 1, static_cast<int>(views.size()));
  return *views[static_cast<std::size_t>(n - 1)];
}

// Prints lines such as "1 1300:1~ weight 2 40.00%", where "~" marks the web. Weight and share are
// the texts the view holds, not computed here, so a share the panel has not refreshed is printed
// as it stands.
void LevelEditorTool::PrintEntries(const SpawnItemViews& views) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    const SpawnItemView& view = *views[i];
    out_ << "  " << i + 1 << " " << (view._itemData ? IdLevel(*view._itemData) : "?")
         << (view.ImageSpiderWeb ? "~" : "") << " weight " << view.InputFieldWeight.text << " "
         << view.TextRatio << "\n";
  }
}

// Reads ID, LEVEL and WEIGHT from words[first] on, with an optional "web" behind them. For "spawn
// add active 1203 1 1 web" first is 3, and the 7 words exceed 3 + 3, so web is set. Callers check
// the word count beforehand; at() throws if a word is absent.
LevelEditorTool::EntryArguments LevelEditorTool::ParseEntryArguments(const Words& words, std::size_t first) {
  EntryArguments entry;
  entry.id = ParseInt(words.at(first), "ID", kAnyInt.first, kAnyInt.second);
  entry.level = ParseInt(words.at(first + 1), "LEVEL", kAnyInt.first, kAnyInt.second);
  // The weight stays text, because the panel judges it: a weight of 0 is answered by the panel's
  // message and not by a parse error.
  entry.weight = words.at(first + 2);
  entry.web = words.size() > first + 3;
  if (entry.web && (words[first + 3] != "web" || words.size() > first + 4)) {
    throw ToolError("after WEIGHT only \"web\" may follow, not \"" + words[first + 3] + "\"");
  }
  return entry;
}

// Finishes an add or a change once a panel has opened the pop-up. Prop, web and weight must all be
// in place before Sure, which takes no arguments and works from what the pop-up holds.
void LevelEditorTool::ConfirmSpawnEntry(const EntryArguments& entry) {
  if (!session_->_spawnItemInfo) return;  // the panel refused to open it, and said why
  // Whatever happens below, no pop-up is left open to catch later picker choices.
  struct CloseLeftOpen {
    LevelManager& session;
    // Being a destructor, it also runs when the picker lookup throws or when Sure refuses the
    // weight and leaves the pop-up open.
    ~CloseLeftOpen() { session.HideSpawnItemInfo(); }
  } closeLeftOpen{*session_};

  SpawnItemInfo& info = *session_->_spawnItemInfo;
  // A pop-up that already holds the wanted prop and level skips the picker, so a change of only
  // the weight or web needs no new choice. A pop-up without item data has to go through it.
  if (!info._itemData || info._itemData->itemID != entry.id || info._itemData->level != entry.level) {
    info.ShowAllItems();  // the icon's click
    if (!session_->IsItemSelectShown()) throw ToolError("the item picker did not open");
    ClickPickerEntry(*session_->itemSelect, "item picker", entry.id, entry.level);
  }
  // The handler runs only when the state really differs, as a click on the toggle would. The field
  // is set first because the handler is given no value.
  if (info.spiderWeb.isOn != entry.web) {
    info.spiderWeb.isOn = entry.web;
    info.ToggleSpiderWebChanged();
  }
  info.ifWeight.text = entry.weight;
  info.Sure();  // on success the pop-up is gone
}

// ---- The spawner panel

UIEditorSpawn& LevelEditorTool::SpawnerPanel() {
  if (!session_->editorSpawn) throw ToolError("the spawner panel is not open; \"spawners\" opens it");
  return *session_->editorSpawn;
}

// Opens the panel only if it is closed, so repeating the command just lists the spawners again.
// RequireMainPanel comes before the open and refuses while a level is being edited.
void LevelEditorTool::Spawners(const Words& words) {
  RequireCount(words, 0, "spawners");
  if (!session_->editorSpawn) {
    RequireMainPanel();
    session_->editorMain().EnterSpawnEditor();
  }
  PrintSpawners();
}

void LevelEditorTool::PrintSpawners() {
  const UIEditorSpawn& panel = SpawnerPanel();
  out_ << "spawners: " << panel.spawnerItemParent.size() << "\n";
  for (const auto& view : panel.spawnerItemParent) {
    // The selection is read from the view's colour: a red image is the selected spawner and gets
    // the "* " mark.
    out_ << (view->ImageSelected == Color::red() ? "* " : "  ") << view->propData.propID << ":"
         << view->propData.propLevel << " \"" << view->TextName << "\"\n";
  }
}

void LevelEditorTool::Spawner(const Words& words) {
  RequireCount(words, 2, "spawner ID LEVEL");
  UIEditorSpawn& panel = SpawnerPanel();
  const int id = ParseInt(words[1], "ID", kAnyInt.first, kAnyInt.second);
  const int level = ParseInt(words[2], "LEVEL", kAnyInt.first, kAnyInt.second);
  for (const auto& view : panel.spawnerItemParent) {
    // Both id and level must match, since one prop id can be listed at several levels, such as
    // 201:1 and 201:2.
    if (view->propData.propID != id || view->propData.propLevel != level) continue;
    // The click happens inside the loop over the panel's own list. The function returns right
    // after it and prints the parsed numbers, so neither the list position nor the view is used
    // again.
    panel.ClickSpawner(*view);
    out_ << "spawner " << id << ":" << level << "\n";
    PrintSide(SpawnState::Active);
    PrintSide(SpawnState::Passive);
    return;
  }
  throw ToolError("the spawner panel lists no spawner " + words[1] + " at level " + words[2]);
}

// Record and views are read separately, so the line tells a side without a record from one that
// has a record but shows no entries. A typical line is "active: max 4, per 2, interval 30; 2
// entries shown".
void LevelEditorTool::PrintSide(SpawnState side) {
  const UIEditorSpawn& panel = SpawnerPanel();
  const bool active = side == SpawnState::Active;
  const auto& record = active ? panel._spawnActiveData : panel._spawnPassiveData;
  const SpawnItemViews& views = active ? panel.spawnActiveParent : panel.spawnPassiveParent;
  out_ << SideName(side) << ": ";
  // The three fields are printed only when there is a record; without one their texts would not
  // describe this spawner.
  if (record) {
    const InputField& maxTimes = active ? panel.ifActiveMaxTimes : panel.ifPassiveMaxTimes;
    const InputField& perTimes = active ? panel.ifActivePerTimes : panel.ifPassivePerTimes;
    const InputField& interval = active ? panel.ifActiveInterval : panel.ifPassiveInterval;
    out_ << "max " << maxTimes.text << ", per " << perTimes.text << ", interval " << interval.text;
  } else {
    out_ << "no record";
  }
  out_ << "; " << views.size() << (views.size() == 1 ? " entry" : " entries") << " shown\n";
  PrintEntries(views);
}

void LevelEditorTool::Spawn(const Words& words) {
  constexpr const char* kUsage =
      "spawn show | add SIDE ID LEVEL WEIGHT [web] | change SIDE N ID LEVEL WEIGHT [web] | remove SIDE N | "
      "weight SIDE N TEXT | set SIDE MAX PER INTERVAL | clear SIDE | clear-views SIDE";
  // Asked for before any word is checked, so with the panel closed even a mistyped action reports
  // the closed panel.
  UIEditorSpawn& panel = SpawnerPanel();
  const std::string action = words.size() > 1 ? words[1] : "";
  if (action == "show" && words.size() == 2) {
    PrintSide(SpawnState::Active);
    PrintSide(SpawnState::Passive);
    return;
  }
  // Guards words[2] below; every action except show names a side there.
  if (words.size() < 3) throw ToolError(std::string("usage: ") + kUsage);
  const SpawnState side = ParseSide(words[2]);
  const bool active = side == SpawnState::Active;
  const SpawnItemViews& views = active ? panel.spawnActiveParent : panel.spawnPassiveParent;
  const std::string where = std::string("the ") + SideName(side) + " side";
  // Counts include the command word itself: "spawn add active 1203 1 1" is 6 words, and 7 with
  // web. A wrong count falls through to the usage error.
  if (action == "add" && (words.size() == 6 || words.size() == 7)) {
    // Parsed before the handler opens the pop-up, so a bad number leaves nothing open.
    const EntryArguments entry = ParseEntryArguments(words, 3);
    active ? panel.AddScrollItemActive() : panel.AddScrollItemPassive();
    ConfirmSpawnEntry(entry);
  } else if (action == "change" && (words.size() == 7 || words.size() == 8)) {
    const EntryArguments entry = ParseEntryArguments(words, 4);
    // The entry data starts at word 4 here, because N takes word 3. Choosing another prop can move
    // the entry to the end of the list, so its number may differ afterwards.
    panel.ClickSpawnItem(EntryAt(views, words[3], where));
    ConfirmSpawnEntry(entry);
  } else if (action == "remove" && words.size() == 4) {
    panel.ClickSpawnItemDelete(EntryAt(views, words[3], where));
  } else if (action == "weight" && words.size() == 5) {
    SpawnItemView& view = EntryAt(views, words[3], where);
    view.InputFieldWeight.text = words[4];
    panel.SpawnItemWeightChanged(view);
  } else if (action == "set" && words.size() == 6) {
    // Typed into the three fields in turn, each with its action.
    (active ? panel.ifActiveMaxTimes : panel.ifPassiveMaxTimes).text = words[3];
    // Each handler runs before the next field is written, so the three values are applied one at a
    // time and nothing here takes back an earlier one if a later one is refused.
    active ? panel.InputFieldMaxTimesChangedActive() : panel.InputFieldMaxTimesChangedPassive();
    (active ? panel.ifActivePerTimes : panel.ifPassivePerTimes).text = words[4];
    active ? panel.InputFieldPerTimesChangedActive() : panel.InputFieldPerTimesChangedPassive();
    (active ? panel.ifActiveInterval : panel.ifPassiveInterval).text = words[5];
    active ? panel.InputFieldIntervalChangedActive() : panel.InputFieldIntervalChangedPassive();
  } else if (action == "clear" && words.size() == 3) {
    active ? panel.ClearActiveItem() : panel.ClearPassiveItem();
  } else if (action == "clear-views" && words.size() == 3) {
    active ? panel.ClearScrollActive() : panel.ClearScrollPassive();
  } else {
    throw ToolError(std::string("usage: ") + kUsage);
  }
  // Printed after refusals too, so the output shows what the side holds and not what was asked
  // for.
  PrintSide(side);
}

// ---- The item panel

UIItemInfo& LevelEditorTool::ItemPanel() {
  return LevelPanel().uiItemInfo;
}

// The presence of scrollSpawn is the sign that a block is shown. The block-spawn actions call this
// before parsing their numbers, so a non-block is reported first.
UIItemInfo& LevelEditorTool::BlockSpawnList() {
  UIItemInfo& info = ItemPanel();
  if (!info.scrollSpawn) throw ToolError("the item panel shows no spawn list: no block is shown");
  return info;
}

void LevelEditorTool::PrintItemPanel() {
  const UIItemInfo& info = ItemPanel();
  if (!info.hasItem) {
    out_ << "item panel: nothing shown\n";
    return;
  }
  // Turns a dropdown's index into the text it shows. An empty dropdown gives "-", as there is
  // nothing to index; otherwise value() has to lie within the options.
  const auto option = [](const Dropdown& dropdown) {
    const auto& options = dropdown.options();
    return options.empty() ? std::string("-") : options[static_cast<std::size_t>(dropdown.value())];
  };
  out_ << "item panel: " << info.IDText << " " << info.nameText << "; level " << option(info.dpItemLevel)
       << " of " << info.dpItemLevel.options().size() << "; type " << option(info.dpItemType) << "; web "
       << (info.spiderWeb.isOn ? "on" : "off") << "\n";
  if (info.scrollSpawn) {
    out_ << "spawn list: " << info.spawnItemParent.size()
         << (info.spawnItemParent.size() == 1 ? " entry" : " entries") << "\n";
    PrintEntries(info.spawnItemParent);
  }
}

void LevelEditorTool::Item(const Words& words) {
  constexpr const char* kUsage =
      "item | item level N | item web on|off | item type TYPE | item block-change ID LEVEL | item delete";
  UIItemInfo& info = ItemPanel();
  const std::string action = words.size() > 1 ? words[1] : "";
  if (words.size() == 1) {
    // Only the print below.
  } else if (action == "level" && words.size() == 3) {
    const auto& options = info.dpItemLevel.options();
    // Compares text, not numbers, so "2" matches an option "2" but "02" does not. The position
    // found is the dropdown value: with options "1" and "2", level 2 becomes value 1.
    const auto it = std::find(options.begin(), options.end(), words[2]);
    if (it == options.end()) throw ToolError("the level dropdown offers no level \"" + words[2] + "\"");
    // Set without notification, so the explicit call below is what runs the handler.
    info.dpItemLevel.SetValueWithoutNotify(static_cast<int>(it - options.begin()));
    info.ItemLevelChanged();
  } else if (action == "web" && words.size() == 3 && (words[2] == "on" || words[2] == "off")) {
    info.spiderWeb.isOn = words[2] == "on";
    info.ToggleSpiderWebChanged();
  } else if (action == "type" && words.size() == 3) {
    // A type id or the name the dropdown shows.
    const auto& types = session_->propType.ary;
    std::optional<std::size_t> entry;
    for (std::size_t i = 0; i < types.size() && !entry; ++i) {
      // Names match in any letter case, ids as exact text. With the types 101 Normal, 201 Spawner
      // and 301 Block, both "201" and "spawner" give index 1. The first match ends the loop.
      if (std::to_string(types[i].typeID) == words[2] || Lower(types[i].typeDesc) == Lower(words[2]))
        entry = i;
    }
    if (!entry) throw ToolError("the type dropdown offers no type \"" + words[2] + "\"");
    info.dpItemType.SetValueWithoutNotify(static_cast<int>(*entry));
    info.ItemTypeChanged();
  } else if (action == "block-change" && words.size() == 4) {
    if (!info.buttonBlockChange) throw ToolError("the item panel shows no block change: no block is shown");
    // Both numbers are read before BlockChange opens the picker, so a typing error leaves no
    // picker open.
    const int id = ParseInt(words[2], "ID", kAnyInt.first, kAnyInt.second);
    const int level = ParseInt(words[3], "LEVEL", kAnyInt.first, kAnyInt.second);
    info.BlockChange();
    if (!session_->blockChange) return;  // no block props: the panel said so
    ClickPickerEntry(*session_->blockChange, "block picker", id, level);
  } else if (action == "delete" && words.size() == 2) {
    info.DeleteItem();
  } else {
    throw ToolError(std::string("usage: ") + kUsage);
  }
  PrintItemPanel();
}

// Mirrors Spawn without a side, so every argument sits one word earlier: N is words[2], and the
// entry data starts at word 2 for add and word 3 for change.
void LevelEditorTool::BlockSpawn(const Words& words) {
  constexpr const char* kUsage =
      "block-spawn add ID LEVEL WEIGHT [web] | change N ID LEVEL WEIGHT [web] | remove N | weight N TEXT";
  const std::string action = words.size() > 1 ? words[1] : "";
  const std::string where = "the spawn list";
  if (action == "add" && (words.size() == 5 || words.size() == 6)) {
    UIItemInfo& info = BlockSpawnList();
    const EntryArguments entry = ParseEntryArguments(words, 2);
    info.ShowSpawnItemInfo();
    ConfirmSpawnEntry(entry);
  } else if (action == "change" && (words.size() == 6 || words.size() == 7)) {
    UIItemInfo& info = BlockSpawnList();
    const EntryArguments entry = ParseEntryArguments(words, 3);
    info.ClickSpawnItem(EntryAt(info.spawnItemParent, words[2], where));
    ConfirmSpawnEntry(entry);
  } else if (action == "remove" && words.size() == 3) {
    UIItemInfo& info = BlockSpawnList();
    info.ClickSpawnItemDelete(EntryAt(info.spawnItemParent, words[2], where));
  } else if (action == "weight" && words.size() == 4) {
    UIItemInfo& info = BlockSpawnList();
    SpawnItemView& view = EntryAt(info.spawnItemParent, words[2], where);
    // The text goes in first because the handler receives only the view and has to find the new
    // weight there.
    view.InputFieldWeight.text = words[3];
    info.SpawnItemWeightChanged(view);
  } else {
    throw ToolError(std::string("usage: ") + kUsage);
  }
  PrintItemPanel();
}

// ---- Templates

void LevelEditorTool::TemplateSave(const Words& words) {
  if (words.size() < 3 || (words[2] != "global" && words[2] != "private")) {
    throw ToolError("usage: template save global|private [NAME]");
  }
  UIItemInfo& info = ItemPanel();
  const bool global = words[2] == "global";
  global ? info.SaveToGlobalTemplate() : info.SaveToPrivateTemplate();
  // No form after the call means the save was refused. A message already shown explains it;
  // without one the command throws, so that it cannot end silently.
  if (!session_->_saveToTemp) {
    if (messagesShown_ > 0) return;  // refused, and the message says why
    throw ToolError("no item has been shown yet; there is nothing to save as a template");
  }
  // The name is taken from the raw line, so it may contain spaces, and it is empty when NAME is
  // left out. It must be set before SaveTemplte reads the form.
  session_->_saveToTemp->tempName.text = RestAfter(3);
  session_->_saveToTemp->SaveTemplte();
  TemplateDataManager& templates = *TemplateDataManager::Instance();
  if (!global && !templates.tempPrivate) return;  // no private list to show
  // The last template in the list is reported as the new one, which relies on the save appending
  // at the end.
  const auto& list = global ? templates.tempGlobal().templateList : templates.tempPrivate->templateList;
  out_ << (global ? "global" : "private") << " template " << list.back()->templateID << " \""
       << list.back()->templateName << "\" saved\n";
}

void LevelEditorTool::TemplateList(const Words& words) {
  RequireCount(words, 1, "template list");
  TemplateDataManager& templates = *TemplateDataManager::Instance();
  // Takes the list as auto so that one lambda serves the global and the private templates.
  const auto print = [this](const char* title, const auto& list) {
    out_ << title << ": " << list.size() << "\n";
    for (const auto& data : list) {
      // A template without item data is printed with the values of a default ItemData instead of
      // being skipped.
      const ItemData item = data->itemData ? *data->itemData : ItemData{};
      out_ << "  " << data->templateID << " \"" << data->templateName << "\" " << IdLevel(item)
           << (item.hasSpiderWeb ? "~" : "") << "\n";
    }
  };
  print("global templates", templates.tempGlobal().templateList);
  // The private list is absent until a level has been entered, so it has to be tested before use.
  if (templates.tempPrivate) {
    print("private templates", templates.tempPrivate->templateList);
  } else {
    out_ << "private templates: no level entered\n";
  }
}

}  // namespace zuleveleditor
