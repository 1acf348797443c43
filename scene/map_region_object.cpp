/*
 * Runs the life of a board region. On waking, a region gathers its active cells and unlock objects
 * and indexes joining cells and change commands by region number; the later lookups read what that
 * pass filled in. Unlocking activates the region and starts each unlock object, which hides itself
 * if its region is open already or else shows a price tip. Paying takes the coins from GameEntry,
 * destroys the object and removes its link from GridMgr. GameEntry also supplies the open-region
 * list and the tip container.
 */
#include "scene/map_region_object.h"

#include <algorithm>
#include <string>

#include "engine/camera.h"
#include "engine/ui/rect_transform.h"
#include "scene/game_entry.h"
#include "scene/grid_mgr.h"

namespace Zuvanti::Pgame {

namespace {

// Active under the container by its own switches: the region wakes while its
// object is being activated, before its descendants are marked active in the
// hierarchy, so that mark is not read here.
bool ActiveUnder(const engine::Component* component, const engine::GameObject* container) {
  // The switch is tested before the container, so the container must be switched on too. Running
  // out of parents means the component is not under it, which counts as inactive.
  for (engine::Transform* t = component->transform(); t != nullptr; t = t->parent()) {
    if (!t->gameObject()->activeSelf()) return false;
    if (t->gameObject() == container) return true;
  }
  return false;
}

template <class T>
std::vector<T*> ActiveDescendants(const engine::GameObject* container) {
  std::vector<T*> found;
  for (T* component : container->GetComponentsInChildren<T>(true))
    if (ActiveUnder(component, container)) found.push_back(component);
  return found;
}

template <class T>
void RemapAll(std::vector<engine::Handle<T>>& handles, const engine::CloneMap& map) {
  for (auto& handle : handles) handle = map.Map(handle);
}

}  // namespace

// ---- MapInteractiveObj

void MapInteractiveObj::Init() {
  GameEntry* entry = GameEntry::Instance.Get();
  if (entry == nullptr) return;
  const auto& open = entry->unlockRegionIndexList;
  if (std::find(open.begin(), open.end(), regionIndex) != open.end()) {
    gameObject()->SetActive(false);
    return;
  }
  if (regionIndex != 0) GridMgr::Instance()->AddGroupLink(regionIndex);
  if (ownUITip) return;
  engine::Transform* container = entry->TipTf.Get();
  if (UITipsPrefab && container != nullptr) {
    engine::GameObject* tip = engine::Instantiate(UITipsPrefab.Get(), container);
    tip->transform()->SetLocalScale({1, 1, 1});
    ownUITip = tip->GetComponent<ZuFramework::UITips>();
    if (ownUITip) PlaceTip();
  }
  // Set even when no tip could be made, since paying needs the price: region 3 costs 3 x 1000 =
  // 3000 coins.
  SetUnlockCoinNum(regionIndex * kPricePerRegion);
}

void MapInteractiveObj::SetUnlockCoinNum(std::int32_t value) {
  unlockCoinNum = value;
  if (!ownUITip) return;
  ownUITip->gameObject()->SetActive(true);
  ownUITip->UpdateShowText(std::to_string(value));
}

void MapInteractiveObj::DoSomeThing() {
  GameEntry* entry = GameEntry::Instance.Get();
  if (entry == nullptr) return;
  // Having exactly the price is enough: at 3000, a player with 3000 coins pays and one with 2999
  // gets the message.
  if (entry->coinNum < unlockCoinNum) {
    entry->ShowTips(GameEntry::kNotEnoughCoins);
    return;
  }
  entry->UpdateCoinNum(-unlockCoinNum);
  if (ownUITip) engine::Destroy(ownUITip->gameObject());
  engine::Destroy(gameObject());
  GridMgr::Instance()->RemoveGroupLink(regionIndex);
}

void MapInteractiveObj::Update() {
  if (ownUITip) PlaceTip();
}

// The tip stands where the object, raised by kTipHeight, shows on the
// screen: the main camera's screen point, seen by the UI camera as a point
// of the tip container's rectangle.
void MapInteractiveObj::PlaceTip() {
  // Callers check ownUITip first, as it is used here unchecked. If the main camera or the
  // container is absent, or the conversion fails, the tip stays where it was.
  GameEntry* entry = GameEntry::Instance.Get();
  engine::Camera* camera = engine::Camera::main();
  if (entry == nullptr || camera == nullptr || !entry->TipTf) return;
  auto* rect = entry->TipTf->gameObject()->GetComponent<ui::RectTransform>();
  if (rect == nullptr) return;
  // The height is added in world space before projection, so under a perspective camera the gap on
  // the screen shrinks with distance.
  const engine::Vector3 world = transform()->position() + engine::Vector3{0, kTipHeight, 0};
  const engine::Vector3 screen = camera->WorldToScreenPoint(world);
  engine::Vector2 local{};
  if (!ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, {screen.x, screen.y},
                                                                    entry->UICamera.Get(), &local))
    return;
  ownUITip->transform()->SetLocalPosition({local.x, local.y, 0});
}

void MapInteractiveObj::RemapReferences(const engine::CloneMap& map) {
  UITipsPrefab = map.Map(UITipsPrefab);
  ownUITip = map.Map(ownUITip);
}

// ---- MapRegionObject

void MapRegionObject::Awake() {
  jumpObjList.clear();
  if (jumpObjContainer) {
    for (MapJumpObject* cell : ActiveDescendants<MapJumpObject>(jumpObjContainer.Get())) {
      jumpObjList.emplace_back(cell);
      // Assignment lets a later cell replace an earlier one for the same region, and one cell may
      // be both start and end.
      if (cell->isStart) exploreStartIndexDic[cell->regionIndex] = cell;
      if (cell->isEnd) exploreEndIndexDic[cell->regionIndex] = cell;
      // Filed under the region whose opening triggers the change, not the cell's own: a cell of
      // region 2 with changeRegionIndex 4 goes under 4.
      if (auto* change = cell->gameObject()->GetComponent<ZuFramework::MapRegionChange>())
        regionChangeInfoDic[change->changeRegionIndex].emplace_back(change);
    }
  }
  if (interactiveObjContainer) {
    for (MapInteractiveObj* object : ActiveDescendants<MapInteractiveObj>(interactiveObjContainer.Get()))
      interactiveObjList.emplace_back(object);
  }
}

void MapRegionObject::UnlockRegion() {
  // Activation comes first because waking fills interactiveObjList; copied earlier, the list of a
  // region that has not yet woken would be empty.
  gameObject()->SetActive(true);
  // A copy: an object's Init may hide it, which runs other components' callbacks.
  const auto objects = interactiveObjList;
  for (const auto& object : objects)
    if (object) object->Init();
}

void MapRegionObject::UpdateRegionChange(std::int32_t changedRegion) {
  auto it = regionChangeInfoDic.find(changedRegion);
  if (it == regionChangeInfoDic.end()) return;
  const auto changes = it->second;
  for (const auto& change : changes)
    if (change) change->ExecuteCommands();
}

MapJumpObject* MapRegionObject::GetExploreStartJumpObj(std::int32_t index) const {
  auto it = exploreStartIndexDic.find(index);
  return it == exploreStartIndexDic.end() ? nullptr : it->second.Get();
}

MapJumpObject* MapRegionObject::GetExploreEndJumpObj(std::int32_t index) const {
  auto it = exploreEndIndexDic.find(index);
  return it == exploreEndIndexDic.end() ? nullptr : it->second.Get();
}

void MapRegionObject::RemapReferences(const engine::CloneMap& map) {
  jumpObjContainer = map.Map(jumpObjContainer);
  interactiveObjContainer = map.Map(interactiveObjContainer);
  RemapAll(jumpObjList, map);
  RemapAll(interactiveObjList, map);
  // The keys are region numbers and hold for the clone too; only the handles change.
  for (auto& [index, cell] : exploreStartIndexDic) cell = map.Map(cell);
  for (auto& [index, cell] : exploreEndIndexDic) cell = map.Map(cell);
  for (auto& [index, changes] : regionChangeInfoDic) RemapAll(changes, map);
}

}  // namespace Zuvanti::Pgame
