/*
 * Describes the scene components to the engine so that templates can make them by name and fill
 * their fields. A ComponentType pairs stored names with member pointers, or with a read and a
 * write function where the stored form differs from the member, and lists methods that are called
 * by name. Each registered class states its base. RegisterTypes fetches one module and passes it
 * to four grouped helpers, so the classes end up together. The names are a stored format: changing
 * a string cuts off existing templates, while renaming a C++ member does not.
 */
#include "scene/register.h"

#include <optional>
#include <string>

#include "core/register.h"
#include "engine/component_type.h"
#include "scene/animation_callbacks.h"
#include "scene/coin_particle_animat.h"
#include "scene/collision_trigger_utility.h"
#include "scene/dice_controller.h"
#include "scene/dice_follow.h"
#include "scene/dice_rigidbody.h"
#include "scene/dice_scene_content.h"
#include "scene/dice_scene_controller.h"
#include "scene/dice_scene_dev_controller.h"
#include "scene/dice_spawn_point.h"
#include "scene/drag_listener.h"
#include "scene/gpu_instancing.h"
#include "scene/guide_mask.h"
#include "scene/keyboard_simulator.h"
#include "scene/map_assist.h"
#include "scene/map_codecs.h"
#include "scene/map_region.h"
#include "scene/scene_command.h"
#include "scene/scene_effects.h"
#include "scene/scene_kit.h"
#include "scene/stack_camera.h"
#include "scene/tween_move_dynamic.h"
#include "scene/zu_mesh_text.h"

namespace ZuFramework::Scene {

namespace {

using engine::ComponentType;
using engine::FieldOutput;
using engine::FieldValue;

// Lists the same eight fields that RegisterLuaApi binds for scripts. The two lists are separate,
// so a field added here stays out of the scripts' reach until it is added there as well.
engine::ComponentType SpawnPointType() {
  // The member pointer carries the C++ type, so the type of the member decides how its value is
  // read and written. Changing a member's type therefore changes what templates must hold for it.
  return engine::ComponentType::Of<DiceSpawnPoint>()
      .Field("throwForce", &DiceSpawnPoint::throwForce)
      .Field("angular", &DiceSpawnPoint::angular)
      .Field("angularForce", &DiceSpawnPoint::angularForce)
      .Field("initRotation", &DiceSpawnPoint::initRotation)
      .Field("delay", &DiceSpawnPoint::delay)
      .Field("remainTime", &DiceSpawnPoint::remainTime)
      .Field("isShooted", &DiceSpawnPoint::isShooted)
      .Field("canChangeMesh", &DiceSpawnPoint::canChangeMesh);
}

engine::ComponentType FollowType() {
  return engine::ComponentType::Of<DiceFollow>()
      .Field("positionX", &DiceFollow::positionX)
      .Field("positionY", &DiceFollow::positionY)
      .Field("positionZ", &DiceFollow::positionZ)
      .Field("scaleX", &DiceFollow::scaleX)
      .Field("scaleY", &DiceFollow::scaleY)
      .Field("scaleZ", &DiceFollow::scaleZ)
      .Field("isChangeAlpha", &DiceFollow::isChangeAlpha)
      .Field("target", &DiceFollow::target)
      .Field("sprite", &DiceFollow::sprite);
}

// Fields and methods share one table because both are looked up by string at run time. A method
// that C++ code calls directly needs no entry.
ComponentType SceneControllerType() {
  using C = DiceSceneController;
  return ComponentType::Of<C>()
      .Field("dicePrefabs", &C::dicePrefabs)
      .Field("smokePrefab", &C::smokePrefab)
      .Field("shadowPrefab", &C::shadowPrefab)
      .Field("collisionEffectPrefab", &C::collisionEffectPrefab)
      .Field("diceCamera", &C::diceCamera)
      .Field("collisionSoundPath", &C::collisionSoundPath)
      .Field("spawnPointsTrans", &C::spawnPointsTrans)
      .Field("aniSpeed", &C::aniSpeed)
      .Field("aniCurve", &C::aniCurve)
      .Field("gravityY", &C::gravityY)
      .Field("baseMesh", &C::baseMesh)
      .Field("specMesh", &C::specMesh)
      .Field("MinRandRotation", &C::MinRandRotation)
      .Field("MaxRandRotation", &C::MaxRandRotation)
      .Field("diceSkinId", &C::diceSkinId)
      // The replay start is a delayed call by name.
      .Method("PlaySimAnim", &C::PlaySimAnim);
}

// The test screen's buttons call these by name.
ComponentType DevControllerType() {
  using C = DiceSceneDevController;
  return ComponentType::Of<C>()
      .Field("diceScenePrefab", &C::diceScenePrefab)
      .Field("diceScenePrefab2", &C::diceScenePrefab2)
      .Field("smokePrefab", &C::smokePrefab)
      .Field("shadowPrefab", &C::shadowPrefab)
      .Field("baseMesh", &C::baseMesh)
      .Field("specMesh", &C::specMesh)
      .Field("raw", &C::raw)
      .Method("ReloadDiceScene", &C::ReloadDiceScene)
      .Method("ReloadDiceScene2", &C::ReloadDiceScene2)
      .Method("Play", &C::Play)
      .Method("SimAndPlay", &C::SimAndPlay)
      .Method("SimAndPlay2", &C::SimAndPlay2);
}

ComponentType MapAssistType() {
  // The keys copy the member names to the letter, leading underscores included, so _gridType and
  // gridType would be two different keys. Enumerated values are stored as numbers, which is why
  // the enums in map_types.h keep their values and gaps.
  return ComponentType::Of<MapAssist>()
      .Field("moveSense", &MapAssist::moveSense)
      .Field("bc", &MapAssist::bc)
      .Field("scale", &MapAssist::scale)
      .Field("regionIndex", &MapAssist::regionIndex)
      .Field("cellList", &MapAssist::cellList)
      .Field("recordCellList", &MapAssist::recordCellList)
      .Field("id", &MapAssist::id)
      .Field("_gridType", &MapAssist::_gridType)
      .Field("_boardType", &MapAssist::_boardType)
      .Field("regionEx", &MapAssist::regionEx)
      .Field("reRegionIndex", &MapAssist::reRegionIndex)
      .Field("reRegionBoardID", &MapAssist::reRegionBoardID)
      .Field("dungeonIndex", &MapAssist::dungeonIndex)
      .Field("boardChange", &MapAssist::boardChange)
      .Field("reRegionBoardChange", &MapAssist::reRegionBoardChange)
      .Field("boardBind", &MapAssist::boardBind)
      .Field("_collectType", &MapAssist::_collectType)
      .Field("unlockRegionIndex", &MapAssist::unlockRegionIndex)
      .Field("_buildingType", &MapAssist::_buildingType)
      .Field("buildingNotActive", &MapAssist::buildingNotActive)
      .Field("waitBuildIcon", &MapAssist::waitBuildIcon)
      .Field("curBuilding", &MapAssist::curBuilding)
      .Field("_specialType", &MapAssist::_specialType)
      .Field("needRepair", &MapAssist::needRepair)
      .Field("isLockItem", &MapAssist::isLockItem)
      .Field("gridIndexText", &MapAssist::gridIndexText)
      .Field("active", &MapAssist::active)
      .Field("originName", &MapAssist::originName)
      .Field("boardTypeList", &MapAssist::boardTypeList);
}

// The stored list may have any length up to three, while the member is a fixed array of three
// slots, so this field needs its own reader and writer.
ComponentType MapBuildingType() {
  return ComponentType::Of<MapBuilding>()
      .Field("buildingID", &MapBuilding::buildingID)
      .CustomField<MapBuilding>(
          "buildings",
          [](MapBuilding& b, const FieldValue& v) {
            auto slots = v.As<std::vector<engine::Handle<engine::GameObject>>>();
            if (slots.size() > b.buildings.size()) v.Fail("at most 3 building slots");
            // The loop runs over the slots, not the list, so a short list clears the rest: two
            // entries fill slots 0 and 1 and set slot 2 to null, leaving no earlier building
            // behind.
            for (std::size_t i = 0; i < b.buildings.size(); ++i)
              b.buildings[i] = i < slots.size() ? slots[i] : nullptr;
          },
          [](const MapBuilding& b, const FieldOutput& out) {
            // Writes all three slots, empty ones included, so a list read with one entry is
            // written back with three.
            return out.Encode(
                std::vector<engine::Handle<engine::GameObject>>(b.buildings.begin(), b.buildings.end()));
          })
      .Field("propOutPos", &MapBuilding::propOutPos);
}

// A story command in a template: its keys as ExportJson writes them;
// missing keys keep a new command's values, refTargetObj is a reference.
SceneCommandArg ReadCommand(const FieldValue& v) {
  const auto& j = v.json();
  // Needed because contains returns false for anything but an object: without this test a number
  // or a string would pass as a command made up of default values.
  if (!j.is_object()) v.Fail("a story command object");
  SceneCommandArg arg;
  // For text members. They are optional so that a command without the text stays distinct from one
  // with an empty text.
  auto text = [&](const char* key, std::optional<std::string>& into) {
    // The contains test must come first: j is const, and the const operator[] of nlohmann::json
    // may not be used with an absent key. With derives the inner value from v, not from the bare
    // JSON alone.
    if (j.contains(key)) into = v.With(j[key]).As<std::optional<std::string>>();
  };
  // For the other members, whose type is taken from the argument. decltype(into) is a reference,
  // for instance float&, and As needs the plain type, so decay_t strips it to float.
  auto value = [&](const char* key, auto& into) {
    if (j.contains(key)) into = v.With(j[key]).As<std::decay_t<decltype(into)>>();
  };
  // Fourteen keys, the same ones that WriteCommand emits; a new member has to be added in both
  // places or it is lost on a round trip. An object that holds just duration 2 yields a new
  // command with that one value replaced.
  text("cmdType", arg.cmdType);
  value("async", arg.async);
  value("duration", arg.duration);
  value("refTargetObj", arg.refTargetObj);
  // targetObj is kept as text beside the reference above. Both may be given, and no choice between
  // them is made here.
  text("targetObj", arg.targetObj);
  value("posX", arg.posX);
  value("posY", arg.posY);
  value("zoom", arg.zoom);
  text("aniName", arg.aniName);
  value("loop", arg.loop);
  value("dialogueGroupID", arg.dialogueGroupID);
  value("isDestroy", arg.isDestroy);
  text("assetPath", arg.assetPath);
  text("eventKey", arg.eventKey);
  return arg;
}

// Writes every key, even for values left at their defaults, so the result does not depend on what
// a new command starts with. Flags and numbers go in directly; optional texts and the reference
// pass through out.Encode, the counterpart of As in ReadCommand.
nlohmann::json WriteCommand(const SceneCommandArg& arg, const FieldOutput& out) {
  // nlohmann::json makes an object of a braced list only if each element is a pair that starts
  // with a string; one odd element would turn the whole result into an array.
  return {{"cmdType", out.Encode(arg.cmdType)},
          {"async", arg.async},
          {"duration", arg.duration},
          {"refTargetObj", out.Encode(arg.refTargetObj)},
          {"targetObj", out.Encode(arg.targetObj)},
          {"posX", arg.posX},
          {"posY", arg.posY},
          {"zoom", arg.zoom},
          {"aniName", out.Encode(arg.aniName)},
          {"loop", arg.loop},
          {"dialogueGroupID", arg.dialogueGroupID},
          {"isDestroy", arg.isDestroy},
          {"assetPath", out.Encode(arg.assetPath)},
          {"eventKey", out.Encode(arg.eventKey)}};
}

ComponentType SceneCommandType() {
  return ComponentType::Of<SceneCommand>()
      .Field("sceneName", &SceneCommand::sceneName)
      .Field("taskID", &SceneCommand::taskID)
      .CustomField<SceneCommand>(
          "SceneCommandList",
          [](SceneCommand& c, const FieldValue& v) {
            // Iterating over a JSON object visits its member values, so without this test a lone
            // command not wrapped in an array would be taken apart value by value.
            if (!v.json().is_array()) v.Fail("an array of story commands");
            // The new list is built aside and put in place once each entry has been read. Whoever
            // still holds the former shared list keeps it unchanged.
            auto list = std::make_shared<SceneCommandArgList>();
            for (const auto& item : v.json())
              list->Add(std::make_shared<SceneCommandArg>(ReadCommand(v.With(item))));
            c.SceneCommandList = std::move(list);
          },
          [](const SceneCommand& c, const FieldOutput& out) {
            // Made an array explicitly, since a default json value is null: an empty command list
            // would otherwise be written as null, which the reader above rejects.
            nlohmann::json list = nlohmann::json::array();
            for (const auto& item : c.SceneCommandList->items)
              list.push_back(item ? WriteCommand(*item, out) : nullptr);
            return list;
          });
}

ComponentType StackCameraType() {
  return ComponentType::Of<StackCamera>()
      .Field("m_CameraRenderType", &StackCamera::m_CameraRenderType)
      .Field("m_CameraDepth", &StackCamera::m_CameraDepth);
}

// Registers a component that has neither fields nor named methods to offer: templates can make it
// but have nothing to set. The base and namespace are fixed, so a class derived from another
// component or one with fields needs the long form.
template <class T>
void Plain(di::ModuleInfo& m, const char* name) {
  // The template keyword is required because the type returned by Class depends on T.
  m.Class<T>(name, "ZuFramework").template Base<engine::Component>().Attribute(ComponentType::Of<T>());
}

// The guide masks, the board instancing and the scene effects.
void RegisterEffectTypes(di::ModuleInfo& m) {
  constexpr const char* ns = "ZuFramework";
  Plain<GuideController>(m, "GuideController");
  // NoFactory keeps the shared base from being made by name; it is registered so that the three
  // guides after it can name it as their base, and it carries no ComponentType.
  m.Class<GuideBase>("GuideBase", ns).Base<engine::Component>().NoFactory();
  m.Class<CircleGuide>("CircleGuide", ns).Base<GuideBase>().Attribute(ComponentType::Of<CircleGuide>());
  m.Class<RectGuide>("RectGuide", ns).Base<GuideBase>().Attribute(ComponentType::Of<RectGuide>());
  m.Class<MulRectGuide>("MulRectGuide", ns).Base<GuideBase>().Attribute(ComponentType::Of<MulRectGuide>());
  Plain<ZuGPUInstancing>(m, "ZuGPUInstancing");
  m.Class<ZuGPUInstancingMgr>("ZuGPUInstancingMgr", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<ZuGPUInstancingMgr>()
                     .Field("textureWidth", &ZuGPUInstancingMgr::textureWidth)
                     .Field("textureHeight", &ZuGPUInstancingMgr::textureHeight));
  Plain<Shaker>(m, "Shaker");
  using L = MergeLight;
  m.Class<L>("MergeLight", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<L>()
                     .Field("PosSize", &L::PosSize)
                     .Field("useArcing", &L::useArcing)
                     .Field("useSine", &L::useSine)
                     .Field("useWiggle", &L::useWiggle)
                     .Field("X", &L::X)
                     .Field("Y", &L::Y)
                     .Field("Z", &L::Z)
                     .Field("_ArcingPowParam1", &L::_ArcingPowParam1)
                     .Field("_SineScaleX", &L::_SineScaleX)
                     .Field("_SineScaleY", &L::_SineScaleY)
                     .Field("_CenterOffset", &L::_CenterOffset)
                     .Field("_Adjust", &L::_Adjust)
                     .Field("_RandomSize", &L::_RandomSize)
                     .Field("_Speed", &L::_Speed));
  m.Class<BlurTexture>("BlurTexture", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<BlurTexture>()
                     .Field("isGray", &BlurTexture::isGray)
                     .Field("isOnEnable", &BlurTexture::isOnEnable));
}

void RegisterMapTypes(di::ModuleInfo& m) {
  constexpr const char* ns = "ZuFramework";
  m.Class<MapAssist>("MapAssist", ns).Base<engine::Component>().Attribute(MapAssistType());
  // regionIndex is written straight into the member, so filling it from a template does not pass
  // through SetRegionIndex and leaves the IndexText label as it is. The kind is stored under
  // _regionType; regionType() is an accessor that returns it as a number.
  m.Class<MapRegion>("MapRegion", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<MapRegion>()
                     .Field("regionIndex", &MapRegion::regionIndex)
                     .Field("_regionType", &MapRegion::_regionType)
                     .Field("regionLock", &MapRegion::regionLock)
                     .Field("regionUnlock", &MapRegion::regionUnlock)
                     .Field("regionPreUnlock", &MapRegion::regionPreUnlock)
                     .Field("needMainLevel", &MapRegion::needMainLevel));
  m.Class<MapRoot>("MapRoot", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<MapRoot>().Field("uniLength", &MapRoot::uniLength));
  m.Class<MapBuilding>("MapBuilding", ns).Base<engine::Component>().Attribute(MapBuildingType());
  m.Class<MapRegionChange>("MapRegionChange", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<MapRegionChange>()
                     .Field("changeRegionIndex", &MapRegionChange::changeRegionIndex)
                     .Field("mapBaseObj", &MapRegionChange::mapBaseObj)
                     .Field("commandList", &MapRegionChange::commandList)
                     .Method("ExecuteCommands", &MapRegionChange::ExecuteCommands));
  m.Class<SceneCommand>("SceneCommand", ns).Base<engine::Component>().Attribute(SceneCommandType());
  Plain<KeyBoardSimulator>(m, "KeyBoardSimulator");
}

void RegisterKitTypes(di::ModuleInfo& m) {
  constexpr const char* ns = "ZuFramework";
  m.Class<GridAssist>("GridAssist", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<GridAssist>()
                     .Field("desc", &GridAssist::desc)
                     .Field("moveSense", &GridAssist::moveSense)
                     .Field("size", &GridAssist::size));
  Plain<MapBaseObject>(m, "MapBaseObject");
  m.Class<UICoinEff>("UICoinEff", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<UICoinEff>().Field("showText", &UICoinEff::showText));
  // The key is ShowText with a capital, unlike showText in UICoinEff above; each follows its
  // member.
  m.Class<UITips>("UITips", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<UITips>().Field("ShowText", &UITips::ShowText));
  Plain<PassTouchEvent>(m, "PassTouchEvent");
  Plain<Rotate>(m, "Rotate");
  m.Class<RotateSelf>("RotateSelf", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<RotateSelf>()
                     .Field("strength", &RotateSelf::strength)
                     .Field("x", &RotateSelf::x)
                     .Field("y", &RotateSelf::y)
                     .Field("z", &RotateSelf::z));
  m.Class<Waypoint>("Waypoint", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<Waypoint>().Field("connected", &Waypoint::connected));
  m.Class<Character>("Character", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<Character>()
                     .Field("color", &Character::color)
                     .Field("moveSpeed", &Character::moveSpeed)
                     .Field("favouriteWaypoint", &Character::favouriteWaypoint));
  m.Class<StackCamera>("StackCamera", ns).Base<engine::Component>().Attribute(StackCameraType());
}

ComponentType CoinType() {
  using C = CoinParticleAnimat;
  return ComponentType::Of<C>()
      .Field("_coinNumRate", &C::_coinNumRate)
      .Field("_emitSpeed", &C::_emitSpeed)
      .Field("_startZ", &C::_startZ)
      .Field("_endZ", &C::_endZ)
      .Field("_maxCoinNum", &C::_maxCoinNum)
      .Field("_minCoinNum", &C::_minCoinNum)
      .Field("_emitDegree", &C::_emitDegree)
      .Field("_emitAreaWidth", &C::_emitAreaWidth)
      .Field("_emitAreaHeight", &C::_emitAreaHeight)
      .Field("_xMaxSpeed", &C::_xMaxSpeed)
      .Field("_ySpeedAdjust", &C::_ySpeedAdjust)
      .Field("_targetEndScale", &C::_targetEndScale)
      .Field("_yStartPosOffset", &C::_yStartPosOffset)
      .Field("_isEulerAngles", &C::_isEulerAngles)
      .Field("_coinContainer", &C::_coinContainer)
      .Field("_flyTimeScale", &C::_flyTimeScale)
      .Field("_gravity", &C::_gravity)
      .Field("_collectEaseType", &C::_collectEaseType);
}

ComponentType MeshTextType() {
  using T = ZuMeshText;
  // The text goes through SetText on reading and text() on writing, so a template's text takes the
  // same path as one set from code. The outline values are plain members and are set directly.
  return ComponentType::Of<T>()
      .CustomField<T>(
          "text", [](T& t, const FieldValue& v) { t.SetText(v.As<std::string>()); },
          [](const T& t, const FieldOutput& out) { return out.Encode(t.text()); })
      .Field("outlineEnable", &T::outlineEnable)
      .Field("outlineColor", &T::outlineColor)
      .Field("outlineThickness", &T::outlineThickness);
}

// The coin burst, the follow tween and the event bridges; animation clips
// reach the bridges' event methods by name.
void RegisterBridgeTypes(di::ModuleInfo& m) {
  constexpr const char* ns = "ZuFramework";
  m.Class<CoinParticleAnimat>("CoinParticleAnimat", ns).Base<engine::Component>().Attribute(CoinType());
  m.Class<TweenMoveDynamic>("TweenMoveDynamic", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<TweenMoveDynamic>()
                     .Field("target", &TweenMoveDynamic::target)
                     .Field("duration", &TweenMoveDynamic::duration)
                     .Field("follower", &TweenMoveDynamic::follower)
                     .Field("offsetPos", &TweenMoveDynamic::offsetPos));
  m.Class<AniEventHandler>("AniEventHandler", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<AniEventHandler>()
                     .Method("AniEventTrigger1", &AniEventHandler::AniEventTrigger1)
                     .Method("AniEventTrigger2", &AniEventHandler::AniEventTrigger2));
  using A = AnimationLuaCallback;
  // Each kind of argument has a separate name instead of an overload, so the name in the clip is
  // enough to pick the method.
  m.Class<A>("AnimationLuaCallback", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<A>()
                     .Method("LuaCallback", &A::LuaCallback)
                     .Method("LuaCallbackFloat", &A::LuaCallbackFloat)
                     .Method("LuaCallbackInt", &A::LuaCallbackInt)
                     .Method("LuaCallbackString", &A::LuaCallbackString));
  Plain<CollisionTriggerUtility>(m, "CollisionTriggerUtility");
  Plain<DragListener>(m, "DragListener");
  // Registered as a kind of TextLabel, the type SetRegionIndex asks for when it looks for the
  // region's label.
  m.Class<ZuMeshText>("ZuMeshText", ns).Base<engine::TextLabel>().Attribute(MeshTextType());
}

}  // namespace

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  // Must be a reference: entries added to a copy of the module would be lost.
  auto& m = registry.Module(Core::kModuleName);
  m.Class<DiceController>("DiceController", ns)
      .Base<engine::Component>()
      .Attribute(engine::ComponentType::Of<DiceController>()
                     .Field("rig", &DiceController::rig)
                     .Field("diceRig", &DiceController::diceRig)
                     .Field("diceBody", &DiceController::diceBody));
  m.Class<DiceRigidbody>("DiceRigidbody", ns)
      .Base<engine::Component>()
      .Attribute(engine::ComponentType::Of<DiceRigidbody>());
  m.Class<DiceSpawnPoint>("DiceSpawnPoint", ns).Base<engine::Component>().Attribute(SpawnPointType());
  m.Class<DiceFollow>("DiceFollow", ns).Base<engine::Component>().Attribute(FollowType());
  m.Class<DiceSceneController>("DiceSceneController", ns)
      .Base<engine::Component>()
      .Attribute(SceneControllerType());
  m.Class<DiceSceneDevController>("DiceSceneDevController", ns)
      .Base<engine::Component>()
      .Attribute(DevControllerType());
  m.Class<AutoDestroy>("AutoDestroy", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<AutoDestroy>().Field("lifeTime", &AutoDestroy::lifeTime));
  // The helpers add to the same module, and no class is registered in more than one of them.
  RegisterMapTypes(m);
  RegisterKitTypes(m);
  RegisterEffectTypes(m);
  RegisterBridgeTypes(m);
}

}  // namespace ZuFramework::Scene
