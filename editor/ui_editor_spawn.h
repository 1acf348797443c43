// The spawner panel: one view per spawner prop and level (prop type 201 to
// 300), and for the selected spawner its record in the active and in the
// passive spawn table, each side with its three numbers and its weighted
// entries. LevelManager makes it (ShowEditorSpawn) and runs Start; every
// action changes the spawn tables in memory, which the next save writes.
//
//   UIEditorSpawn& panel = *manager.editorSpawn;
//   panel.ClickSpawner(*panel.spawnerItemParent[0]);   // selects it, shows both sides
//   panel.ifActiveMaxTimes.text = "3";
//   panel.InputFieldMaxTimesChangedActive();           // the active record's maxSpawnTimes
//   panel.AddScrollItemActive();                       // the spawn-entry pop-up, for the active side
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_views.h"
#include "editor/item_data.h"
#include "editor/prop_config.h"
#include "editor/spawn_data.h"
#include "editor/spawn_item_view.h"

namespace ZuFramework::Editor {

class LevelManager;

// One spawner prop at one level, as the panel lists it.
struct SpawnerItemView {
  PropData propData;
  std::optional<Sprite> ImageIcon;       // the sprite of GetPropName (propID, propLevel)
  std::string TextID;                    // "ID:<id>"
  std::string TextLv;                    // "Lv: <level>"
  std::string TextName;                  // the prop name
  bool ImageSpiderWeb = false;           // always hidden here
  Color ImageSelected = Color::white();  // red while the view is the selected one
};

using SpawnerItemViews = std::vector<std::unique_ptr<SpawnerItemView>>;

class UIEditorSpawn {
 public:
  static constexpr int kFirstSpawnerType = 201;
  static constexpr int kLastSpawnerType = 300;

  explicit UIEditorSpawn(LevelManager& manager) : manager_(manager) {}
  UIEditorSpawn(const UIEditorSpawn&) = delete;
  UIEditorSpawn& operator=(const UIEditorSpawn&) = delete;

  // ---- Shown state
  SpawnerItemViews spawnerItemParent;
  SpawnItemViews spawnActiveParent;
  SpawnItemViews spawnPassiveParent;
  InputField ifActiveMaxTimes;
  InputField ifActivePerTimes;
  InputField ifActiveInterval;
  InputField ifPassiveMaxTimes;
  InputField ifPassivePerTimes;
  InputField ifPassiveInterval;

  // ---- Run-time state
  std::optional<PropData> _propData;            // the selected spawner; none at first
  Color* selectedImage = nullptr;               // the selected view's ImageSelected
  std::shared_ptr<SpawnData> _spawnActiveData;  // the selected spawner's records, or null
  std::shared_ptr<SpawnData> _spawnPassiveData;

  // The panel's start: the spawner list.
  void Start() { InitSpawnerList(); }
  // One view per prop of type 201 to 300, in table order; "No spawner found"
  // when there is none.
  void InitSpawnerList();
  void AddSpawnerItem(const PropData& propData);
  // A click on a spawner view: it turns red (the one before white) and its
  // spawner is selected.
  void ClickSpawner(SpawnerItemView& view);
  // Selects the spawner: each side shows its record, or no entries when it
  // has none.
  void ShowItem(const PropData& propData);

  // Rebuild one side from its record: the three fields, then one view per
  // entry with its share of the weights.
  void InitSpawnActiveList();
  void InitSpawnPassiveList();
  // One entry view on that side.
  void AddSpawnActiveItem(std::shared_ptr<ItemData> entry, float share);
  void AddSpawnPassiveItem(std::shared_ptr<ItemData> entry, float share);
  // The spawn-entry pop-up's result: appended to that side's record (made
  // now when the spawner has none), then the side is rebuilt.
  void AddSpawnActiveItem(std::shared_ptr<ItemData> entry);
  void AddSpawnPassiveItem(std::shared_ptr<ItemData> entry);
  // Removes the entry from that side's record and rebuilds the side.
  void RemoveSpawnActiveItem(const std::shared_ptr<ItemData>& entry);
  void RemoveSpawnPassiveItem(const std::shared_ptr<ItemData>& entry);

  // Actions of an entry view (one of either side): a click opens the
  // pop-up that changes the entry; the delete button removes view and entry
  // and leaves the other views as they are; the weight field's action reads
  // the field.
  void ClickSpawnItem(const SpawnItemView& view);
  void ClickSpawnItemDelete(const SpawnItemView& view);
  void SpawnItemWeightChanged(const SpawnItemView& view);

  // Actions of the six number fields, each reading its field. Without a
  // selected spawner "No spawner selected"; a side without a record, or a
  // text that is not a whole number, changes nothing.
  void InputFieldMaxTimesChangedActive();
  void InputFieldPerTimesChangedActive();
  void InputFieldIntervalChangedActive();
  void InputFieldMaxTimesChangedPassive();
  void InputFieldPerTimesChangedPassive();
  void InputFieldIntervalChangedPassive();

  // The spawn-entry pop-up for a new entry on that side; "Nothing selected
  // yet" without a selected spawner.
  void ShowAllItems(SpawnState ss);
  void AddScrollItemActive() { ShowAllItems(SpawnState::Active); }
  void AddScrollItemPassive() { ShowAllItems(SpawnState::Passive); }
  // The side's views go; the data stays.
  void ClearScrollActive() { ClearScrollList(spawnActiveParent); }
  void ClearScrollPassive() { ClearScrollList(spawnPassiveParent); }
  // With a selected spawner, the side's views go and its record (if any)
  // gets an empty spawn list.
  void ClearActiveItem();
  void ClearPassiveItem();
  void ClearScrollList(SpawnItemViews& parent);
  void ClearScrollList(SpawnerItemViews& parent);
  // The panel's template button does nothing.
  void SaveToTemplate() {}
  void SaveData();
  // Saves all, then closes (destroys) this panel.
  void BackToMain();

 private:
  // What one side of the panel is made of.
  struct Side {
    SpawnState state;
    SpawnTable& table;
    std::shared_ptr<SpawnData>& record;
    SpawnItemViews& views;
    InputField& maxTimes;
    InputField& perTimes;
    InputField& interval;
  };
  Side side(SpawnState state);
  // The side whose views hold view, or none.
  std::optional<SpawnState> SideOf(const SpawnItemView& view) const;

  void InitSide(Side side);
  void AddEntryView(Side side, std::shared_ptr<ItemData> entry, float share);
  void AddEntry(Side side, std::shared_ptr<ItemData> entry);
  void RemoveEntry(Side side, const std::shared_ptr<ItemData>& entry);
  void ClearSide(Side side);
  void NumberChanged(Side side, const InputField& field, int SpawnData::*member);

  LevelManager& manager_;
};

}  // namespace ZuFramework::Editor
