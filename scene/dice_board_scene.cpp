/*
 * Builds the complete dice board scene in code and ties its parts together through the fields of
 * one GameEntry. Small helpers create objects, UI elements and regions; larger ones assemble the
 * board, the tip template and the button; Build runs them and stores the results in the entry.
 * Objects whose components need their fields at wake-up are made inactive first, filled, and
 * activated at the end. The order of creation also matters on the canvas, where later siblings lie
 * in front of earlier ones.
 */
#include "scene/dice_board_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/screen.h"
#include "engine/skeletal/skeleton_data.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/texture2d.h"
#include "scene/camera_controller.h"
#include "scene/dice_button.h"
#include "scene/dice_scene_content.h"
#include "script/event_trigger_listener.h"
#include "tasks/main_thread_check.h"

namespace Zuvanti::Pgame::DiceBoardScene {

namespace {

using engine::GameObject;
using engine::Vector3;

// Parents first and positions afterwards, so the position is measured from the parent. With a null
// parent the object stays at the root and the position is in world space.
GameObject* Child(GameObject* parent, const std::string& name, Vector3 at = {}) {
  GameObject* object = GameObject::Create(name);
  if (parent != nullptr) object->transform()->SetParent(parent->transform(), false);
  object->transform()->SetLocalPosition(at);
  return object;
}

// A UI element under parent covering r of the parent's rectangle (from its lower left corner).
GameObject* Element(GameObject* parent, const std::string& name, engine::Rect r) {
  GameObject* object = Child(parent, name);
  auto* rt = ui::RectTransform::GetOrAdd(object);
  // With anchors and pivot all in the lower left corner, the size delta is the plain size and the
  // anchored position is the plain offset. The rectangle {440, 100, 200, 200} thus covers x 440 to
  // 640 and y 100 to 300 of the parent.
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({r.width, r.height});
  rt->SetAnchoredPosition({r.x, r.y});
  return object;
}

// A UI element stretched over its whole parent.
GameObject* FullElement(GameObject* parent, const std::string& name) {
  GameObject* object = Child(parent, name);
  auto* rt = ui::RectTransform::GetOrAdd(object);
  // The anchors sit in opposite corners, so the size delta is the difference from the parent's
  // size; zero makes the element follow the parent when that is resized.
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetSizeDelta({0, 0});
  rt->SetAnchoredPosition({0, 0});
  return object;
}

ui::Text* TextElement(GameObject* parent, const std::string& name, engine::Rect r, const std::string& text) {
  auto* label = Element(parent, name, r)->AddComponent<ui::Text>();
  label->SetText(text);
  // A label must not catch the pointer, or it would take presses meant for what lies under it.
  label->SetRaycastTarget(false);
  return label;
}

std::shared_ptr<ui::Sprite> NamedSprite(const std::string& name) {
  auto sprite = ui::Sprite::Create(std::make_shared<ui::Texture2D>(4, 4), {0, 0, 4, 4}, {0.5f, 0.5f});
  sprite->SetName(name);
  return sprite;
}

// Idle is the only state, so setting a parameter changes its value but leads to no other state.
// Bools are declared before triggers, and all of them start as false.
std::shared_ptr<const engine::AnimatorController> Controller(const std::string& name,
                                                             const std::vector<std::string>& triggers,
                                                             const std::vector<std::string>& bools) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = name;
  engine::AnimatorLayer layer;
  layer.states.push_back({"Idle", 1, true, 1, {}});
  controller->layers.push_back(layer);
  for (const auto& b : bools)
    controller->parameters.push_back({b, engine::AnimatorParameterType::Bool, false});
  for (const auto& t : triggers)
    controller->parameters.push_back({t, engine::AnimatorParameterType::Trigger, false});
  return controller;
}

// A cell of a region's path.
MapJumpObject* Cell(GameObject* container, const std::string& name, Vector3 at) {
  auto* cell = Child(container, name, at)->AddComponent<MapJumpObject>();
  return cell;
}

// An unlock object for region `opens`, with a collider for the tap raycast.
void UnlockObject(GameObject* container, const std::string& name, Vector3 at, int opens,
                  GameObject* tipTemplate) {
  GameObject* object = Child(container, name, at);
  object->AddComponent<engine::BoxCollider>();
  auto* unlock = object->AddComponent<MapInteractiveObj>();
  // This is the region to be opened, not the one the object stands in: Unlock_2_A belongs to
  // region 1 and carries index 2.
  unlock->regionIndex = opens;
  unlock->UITipsPrefab = tipTemplate;
}

// Handed back so that the caller can fill the two containers after the region itself is set up.
struct RegionParts {
  GameObject* root;
  GameObject* cells;
  GameObject* unlocks;
};

// A locked (inactive) region; it wakes and fills its lists when it opens.
RegionParts Region(GameObject* board, int index, MapRegionType type,
                   std::vector<engine::Handle<MapRegionObject>>* list) {
  GameObject* root = Child(board, "Region_" + std::to_string(index));
  // Switched off before the component is added: the index, the containers and the cells added by
  // the caller must be in place when the region wakes.
  root->SetActive(false);
  GameObject* cells = Child(root, "JumpObjs");
  GameObject* unlocks = Child(root, "InteractiveObjs");
  auto* region = root->AddComponent<MapRegionObject>();
  region->regionIndex = index;
  region->regionType = type;
  region->jumpObjContainer = cells;
  region->interactiveObjContainer = unlocks;
  list->emplace_back(region);
  return {root, cells, unlocks};
}

// Region 1 is the main path and the others are attached to it by index. The region numbers given
// to cells, unlock objects and the change command must match those passed to Region.
void BuildBoard(GameEntry* entry, GameObject* tipTemplate) {
  GameObject* board = Child(nullptr, "Board");
  auto& regions = entry->mapRegionObjList;

  RegionParts one = Region(board, 1, MapRegionType::Normal, &regions);
  std::vector<MapJumpObject*> path;
  // Cells stand 2 units apart along z, from 0 for cell 0 to 14 for cell 7. The pointers are kept
  // because the lines below mark single cells by their position in the path.
  for (int i = 0; i < 8; ++i)
    path.push_back(Cell(one.cells, "Cell_1_" + std::to_string(i), {0, 0, 2.0f * i}));
  path[0]->gridType = MapJumpGridType::Go;
  path[2]->isStart = true;  // region 2 runs from cell 2 ...
  path[2]->regionIndex = 2;
  path[5]->isEnd = true;  // ... to cell 5, in place of cells 3 and 4
  path[5]->regionIndex = 2;
  path[6]->isStart = true;  // region 3 leaves from cell 6 and comes back to it
  path[6]->isEnd = true;
  path[6]->regionIndex = 3;
  // When the dungeon opens, the last cell grows: the board's region command.
  auto* change = path[7]->gameObject()->AddComponent<ZuFramework::MapRegionChange>();
  // Must equal the index of the dungeon region created below.
  change->changeRegionIndex = 4;
  change->commandList.push_back({ZuFramework::ChangeCommandType::Scale, {}, {1.5f, 1.5f, 1.5f}});
  UnlockObject(one.unlocks, "Unlock_2_A", {-3, 0, 4}, 2, tipTemplate);
  UnlockObject(one.unlocks, "Unlock_2_B", {3, 0, 4}, 2, tipTemplate);
  UnlockObject(one.unlocks, "Unlock_4", {-3, 0, 10}, 4, tipTemplate);

  RegionParts two = Region(board, 2, MapRegionType::Normal, &regions);
  // These lie at x 2 and z 5, 7 and 9, beside the stretch they replace, which runs from cell 2 at
  // z 4 to cell 5 at z 10.
  for (int i = 0; i < 3; ++i) Cell(two.cells, "Cell_2_" + std::to_string(i), {2, 0, 5.0f + 2.0f * i});
  // Both objects for region 3 are children of region 2, so they stay inactive until region 2 is
  // activated.
  UnlockObject(two.unlocks, "Unlock_3_A", {3, 0, 10}, 3, tipTemplate);
  UnlockObject(two.unlocks, "Unlock_3_B", {3, 0, 13}, 3, tipTemplate);

  RegionParts three = Region(board, 3, MapRegionType::Normal, &regions);
  // At z 12 and 14 on the other side of the path, starting level with cell 6 at z 12, where the
  // loop leaves and returns.
  for (int i = 0; i < 2; ++i) Cell(three.cells, "Cell_3_" + std::to_string(i), {-2, 0, 12.0f + 2.0f * i});

  // No cell of region 1 is given index 4, so unlike regions 2 and 3 the dungeon is not joined to
  // the main path here.
  RegionParts dungeon = Region(board, 4, MapRegionType::Dungeon, &regions);
  for (int i = 0; i < 3; ++i) {
    auto* cell = Cell(dungeon.cells, "Cell_4_" + std::to_string(i), {-6, 0, 2.0f * i});
    cell->gridType = MapJumpGridType::Dungeon;
  }
}

// The price tip's template: a label under a UITips.
GameObject* BuildTipTemplate() {
  // The inactive parent keeps the template from waking where it stands. The tip is switched off
  // itself as well, so an active parent alone would not wake it.
  GameObject* prefabs = Child(nullptr, "Prefabs");
  prefabs->SetActive(false);
  GameObject* tip = Child(prefabs, "UITips");
  ui::RectTransform::GetOrAdd(tip)->SetSizeDelta({120, 40});
  tip->SetActive(false);
  auto* tips = tip->AddComponent<ZuFramework::UITips>();
  tips->ShowText = TextElement(tip, "Text", {0, 0, 120, 40}, "");
  return tip;
}

DiceButton* BuildButton(GameObject* canvas) {
  GameObject* root = Element(canvas, "DiceBtn", {440, 100, 200, 200});
  root->SetActive(false);  // its fields are set before it wakes
  // The one picture of the button left as a raycast target. The pictures, labels and light below
  // it turn theirs off, so presses land on the root, which carries the DiceButton.
  root->AddComponent<ui::Image>();
  root->AddComponent<engine::Animator>()->SetController(
      Controller("DiceButton", {"Normal", "Pressed", "Disabled"}, {"IsAutoMode"}));
  auto* button = root->AddComponent<DiceButton>();
  const engine::Rect whole{0, 0, 200, 200};
  // Each picture covers the whole button, so the order of these calls decides which one lies in
  // front: backgrounds first, icons later.
  auto image = [&](const std::string& name) {
    auto* picture = Element(root, name, whole)->AddComponent<ui::Image>();
    picture->SetRaycastTarget(false);
    return picture;
  };
  button->mainButton = image("MainButton")->gameObject();
  button->mainButtonBg = image("MainButtonBg")->gameObject();
  button->mainAutoButtonBg = image("MainAutoButtonBg")->gameObject();
  button->mainAutoButtonBg->SetActive(false);
  button->mainButtonBottomShadow = image("BottomShadow")->gameObject();
  // The negative y puts the bar under the button: with the button's lower edge at 100 it spans y
  // 60 to 90 on the canvas.
  GameObject* container = Element(root, "AutoPressContainer", {0, -40, 200, 30});
  container->SetActive(false);
  button->autoPressContainer = container;
  auto* bar = Element(container, "AutoPressBar", {0, 0, 200, 30})->AddComponent<ui::Image>();
  bar->SetType(ui::Image::Type::Filled);
  bar->SetRaycastTarget(false);
  button->autoPressBar = bar;
  button->diceIcon = image("DiceIcon")->gameObject();
  ui::Image* autoIcon = image("DiceAutoIcon");
  autoIcon->gameObject()->AddComponent<ui::CanvasGroup>();
  auto* autoAni = autoIcon->gameObject()->AddComponent<engine::Animator>();
  autoAni->SetController(Controller("DiceAutoIcon", {"AutoAni", "Init"}, {}));
  autoIcon->gameObject()->SetActive(false);
  button->diceAutoIcon = autoIcon->gameObject();
  button->diceIconAutoAni = autoAni;
  button->energyText = TextElement(root, "EnergyText", {0, 20, 200, 40}, "");
  button->energyText->gameObject()->AddComponent<ui::Outline>();
  // Shares its rectangle with the energy text, so it starts hidden to keep the two from
  // overlapping.
  button->freeRollText = TextElement(root, "FreeRollText", {0, 20, 200, 40}, "Free");
  button->freeRollText->gameObject()->SetActive(false);
  auto light = std::make_shared<skeletal::SkeletonData>("DiceBtnLight");
  light->AddAnimation("stop", 1.0f);
  light->AddAnimation("click", 0.5f);
  auto* graphic = Element(root, "Light", whole)->AddComponent<skeletal::SkeletalGraphic>();
  graphic->SetRaycastTarget(false);
  graphic->SetSkeletonData(light);
  button->lightSkelGraphic = graphic;
  auto atlas = std::make_shared<ui::SpriteAtlas>("DiceBtn");
  atlas->Add(NamedSprite("dice_btn_icon_auto"));
  atlas->Add(NamedSprite("dice_btn_bottom_shadow"));
  button->spriteAtlas = atlas;
  return button;
}

// Each key equals the number of spawn points in its list. The pair for key 2 copies the single
// point, keeping its height, depth and scale, and moves one unit to either side; the right one is
// also turned 90 degrees about y.
void BuildSpawnPointSetUps(GameEntry* entry) {
  SpawnPointsConfig one;
  one.position = {0, 2, -4};
  one.scale = {1, 1, 1};
  entry->spawnPointsCfgDic[1] = {one};
  SpawnPointsConfig left = one;
  left.position = {-1, 2, -4};
  SpawnPointsConfig right = one;
  right.position = {1, 2, -4};
  right.rotation = {0, 90, 0};
  entry->spawnPointsCfgDic[2] = {left, right};
}

}  // namespace

void Register(engine::Engine& engine) {
  // Only stores the builder; no object is created until the engine runs it for this scene name.
  engine.RegisterScene(kSceneName, [] { Build(); });
}

GameEntry* Build() {
  ZU_DCHECK_MAIN_THREAD();
  GameObject* entryObject = GameObject::Create("GameEntry");
  entryObject->SetActive(false);  // wakes once its parts are set
  auto* entry = entryObject->AddComponent<GameEntry>();

  // The camera rig above the player's piece.
  GameObject* player = Child(nullptr, "Player");
  GameObject* rig = Child(nullptr, "CameraRig", {0, 18, -4});
  GameObject* cameraObject = Child(rig, "Main Camera");
  cameraObject->SetTag("MainCamera");
  // The tilt is on the child, so the rig's own axes stay in line with the world. From height 18, a
  // 55 degree pitch meets the ground about 12.6 units ahead, near z 8.6, over the main path.
  cameraObject->transform()->SetLocalRotation(engine::Quaternion::Euler(55, 0, 0));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  auto* cameraController = rig->AddComponent<CameraController>();
  cameraController->Target = player->transform();
  cameraController->TheCamera = camera;
  cameraController->Zoom = 60;  // the whole board in view
  cameraController->MinMoveX = -10;
  cameraController->MaxMoveX = 20;
  cameraController->MinMoveZ = -20;
  cameraController->MaxMoveZ = 5;
  entry->cameraController = cameraController;

  // Comes before the board because every unlock object stores a pointer to this template.
  GameObject* tipTemplate = BuildTipTemplate();
  BuildBoard(entry, tipTemplate);

  // The dice scene, away from the board.
  GameObject* diceRoot = Child(nullptr, "Dice", {100, 0, 0});
  ZuFramework::DiceSceneController* dice =
      ZuFramework::DiceSceneContent::BuildDiceScene(diceRoot->transform());
  // The controller is a child of the dice scene's root, so its parent is the object that holds
  // SpawnPoints and that the entry keeps as diceScene.
  engine::Transform* diceScene = dice->transform()->parent();
  engine::Transform* points = diceScene->Find("SpawnPoints");
  // Names count from 1 while children count from 0: the first child becomes SpawnPoint_1.
  for (std::size_t i = 0; i < points->childCount(); ++i)
    points->GetChild(i)->gameObject()->SetName("SpawnPoint_" + std::to_string(i + 1));
  entry->diceSceneController = dice;
  entry->diceScene = diceScene->gameObject();
  BuildSpawnPointSetUps(entry);

  // The UI: its camera, the canvas and the event system.
  // The UI camera looks at the canvas square on, one world unit a pixel, so
  // its rays meet the canvas where overlay points lie.
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  GameObject* uiCameraObject = Child(nullptr, "UICamera", {width / 2, height / 2, -100});
  auto* uiCamera = uiCameraObject->AddComponent<engine::Camera>();
  uiCamera->SetOrthographic(true);
  // The orthographic size is half the visible height. On a 1080 by 1920 screen the camera stands
  // at (540, 960) with size 960 and sees y 0 to 1920, one unit a pixel.
  uiCamera->SetOrthographicSize(height / 2);
  entry->UICamera = uiCamera;
  GameObject* canvas = Child(nullptr, "Canvas");
  canvas->AddComponent<ui::Canvas>();
  canvas->AddComponent<ui::GraphicRaycaster>();
  Child(nullptr, "EventSystem")->AddComponent<ui::EventSystem>();

  entry->coinNumText = TextElement(canvas, "CoinNum", {40, 1800, 300, 60}, "");
  // Created before the mask and the button, so the price tips lie behind both.
  GameObject* tipContainer = FullElement(canvas, "TipContainer");
  entry->TipTf = tipContainer->transform();
  // The mask lies behind the button, so the button still takes presses while it shows.
  GameObject* mask = FullElement(canvas, "Mask");
  // Fully transparent, yet needed: the image is what the raycaster can hit, so without it the mask
  // would receive no clicks.
  mask->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  engine::Handle<GameEntry> self(entry);
  auto* listener = ZuFramework::EventTriggerListener::Get(mask);
  // The listener's field takes the result of With, which holds the added callback. The callback
  // captures a handle instead of the raw pointer, so a click after the entry is gone does nothing.
  listener->onPointerClick = listener->onPointerClick.With(
      std::make_shared<const ZuFramework::PointerCallback>([self](ui::PointerEventData&) {
        if (GameEntry* e = self.Get()) e->ClickMask();
      }));
  mask->SetActive(false);
  entry->maskGo = mask;
  DiceButton* button = BuildButton(canvas);
  entry->diceBtn = button;
  // Centred over the button: 340 + 400 / 2 and 440 + 200 / 2 both give x 540.
  GameObject* tips = Element(canvas, "Tips", {340, 1000, 400, 80});
  entry->tipsText = TextElement(tips, "TipsText", {0, 0, 400, 80}, "");
  tips->SetActive(false);
  entry->tips = tips;

  // The button wakes before the entry that refers to it, and StartUp runs last, when every field
  // is set and both are active.
  button->gameObject()->SetActive(true);
  entryObject->SetActive(true);
  entry->StartUp();
  return entry;
}

}  // namespace Zuvanti::Pgame::DiceBoardScene
