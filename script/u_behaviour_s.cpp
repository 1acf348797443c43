#include "script/u_behaviour_s.h"

#include <utility>

#include "engine/animator.h"
#include "engine/skeletal/skeletal_animation.h"
#include "engine/skeletal/skeletal_graphic.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "lua/stack.h"
#include "script/descriptor_text.h"
#include "script/global_call_lua.h"
#include "script/lua_list_adapter.h"
#include "script/lua_manager.h"
#include "script/u_behaviour_s_protecter.h"

namespace ZuFramework {

namespace {

using descriptor_text::Trim;

void ReleaseRef(lua::LuaFunctionPtr& ref) {
  if (ref) ref->Release();
  ref.reset();
}

template <class T>
void ExportComponent(engine::GameObject* target, const lua::LuaTablePtr& instance,
                     const lua::LuaFunctionPtr& add, const std::string& name) {
  if (T* found = target->GetComponent<T>()) add->Call(instance, name, found);
}

}  // namespace

std::string LuaClassNameOf(const std::string& luaFilePath) {
  std::size_t dot = luaFilePath.find('.');
  return dot == std::string::npos ? luaFilePath : luaFilePath.substr(0, dot);
}

void UBehaviourLuaSide::Call(const lua::LuaFunctionPtr& func) const {
  if (func && mLuaTable) func->Call(mLuaTable);
}

void UBehaviourLuaSide::DestroyStep() {
  Call(onDestroyFunc);
  Call(baseDestroyFunc);
  if (initLuaFunc) {
    for (lua::LuaFunctionPtr* f :
         {&awakeFunc, &onEnableFunc, &startFunc, &onDisableFunc, &onDestroyFunc, &baseEnableFunc,
          &baseDisableFunc, &baseDestroyFunc, &createLuaEngineBehaviourFunc}) {
      ReleaseRef(*f);
    }
    initLuaFunc = false;
  }
  if (mLuaTable) mLuaTable->Release();
  mLuaTable.reset();
}

IZuLogger& UBehaviourS::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("UBehaviourS");
  return *logger;
}

UBehaviourS::UBehaviourS() = default;
UBehaviourS::~UBehaviourS() = default;

UBehaviourS::UBehaviourS(const UBehaviourS& other)
    : engine::Component(other), LuaFilePath(other.LuaFilePath), LuaExport(other.LuaExport) {}

std::unique_ptr<engine::Component> UBehaviourS::Clone() const {
  return CloneOf(*this);
}

void UBehaviourS::RemapReferences(const engine::CloneMap& map) {
  for (UBExportDesc& desc : LuaExport) desc.Target = map.Map(desc.Target);
}

lua::LuaTablePtr UBehaviourS::CreateLuaInstance(const std::string& className, bool* gotAnyValue) {
  if (!lua_->createLuaEngineBehaviourFunc) {
    lua_->createLuaEngineBehaviourFunc =
        Zuvanti::Pgame::GlobalCallLua::Instance()->GetLuaFunc(kCreateInstanceFunction);
  }
  *gotAnyValue = false;
  if (!lua_->createLuaEngineBehaviourFunc) return nullptr;
  lua::LuaResults results = lua_->createLuaEngineBehaviourFunc->CallRaw(className);
  *gotAnyValue = results.count() > 0;
  if (results.count() == 0 || results.type(1) != LUA_TTABLE) return nullptr;
  return results.Get<lua::LuaTablePtr>(1);
}

lua::LuaTablePtr UBehaviourS::GetLuaTable() {
  if (lua_->mLuaTable) return lua_->mLuaTable;
  std::string className = LuaClassNameOf(LuaFilePath);
  bool gotAnyValue = false;
  lua::LuaTablePtr made = CreateLuaInstance(className, &gotAnyValue);
  if (!made) {
    LuaManager* host = LuaManager::Instance();
    if (host != nullptr) host->DoLuaRequire(className);
    made = CreateLuaInstance(className, &gotAnyValue);
    if (!gotAnyValue) s_logger().Error("createLuaMonoInstance LuaTable is null, clsName:" + className);
  }
  lua_->mLuaTable = made;
  if (made) ExportToInstance();
  if (!everAwake) {
    UBehaviourSProtecter::getInstance()->registerLeaker(this);
    everRegisterLeaker = true;
  }
  return lua_->mLuaTable;
}

void UBehaviourS::ExportToInstance() {
  const lua::LuaTablePtr& instance = lua_->mLuaTable;
  instance->Set("gameObject", gameObject());
  instance->Set("transform", transform());
  instance->Set("UBehaviourS", this);
  lua::LuaFunctionPtr add;
  if (instance->TypeOf(kAddImportArgs) == LUA_TFUNCTION)
    add = instance->Get<lua::LuaFunctionPtr>(kAddImportArgs);
  if (!add) {
    s_logger().Error(LuaFilePath + " 没有 addImportArgsFunc 方法, 请确认是否继承LuaEngineBehaviour或UIBase");
    return;
  }
  addExportArgs(instance, add);
  add->Release();
}

void UBehaviourS::addExportArgs(const lua::LuaTablePtr& instance, const lua::LuaFunctionPtr& addImportArgs) {
  for (const UBExportDesc& desc : LuaExport) {
    if (desc.ExportName.empty()) continue;
    PushExport(desc, instance, addImportArgs);
  }
}

void UBehaviourS::PushExport(const UBExportDesc& desc, const lua::LuaTablePtr& instance,
                             const lua::LuaFunctionPtr& add) {
  std::string name = Trim(desc.ExportName);
  if (desc.TargetType == eExportType::SpriteAtlas) {
    if (desc.spriteAtlas) add->Call(instance, name, desc.spriteAtlas);
    return;
  }
  engine::GameObject* target = desc.Target.Get();
  switch (desc.TargetType) {
    case eExportType::Transform:
      if (target != nullptr) add->Call(instance, name, target->transform());
      return;
    case eExportType::GameObject:
      if (target != nullptr) add->Call(instance, name, target);
      return;
    case eExportType::Text:
      if (target != nullptr) ExportComponent<ui::Text>(target, instance, add, name);
      return;
    case eExportType::Image:
      if (target != nullptr) ExportComponent<ui::Image>(target, instance, add, name);
      return;
    case eExportType::Animator:
      if (target != nullptr) ExportComponent<engine::Animator>(target, instance, add, name);
      return;
    case eExportType::UBehaviourLuaTable: {
      UBehaviourS* other = target != nullptr ? target->GetComponent<UBehaviourS>() : nullptr;
      lua::LuaTablePtr table = other != nullptr ? other->GetLuaTable() : nullptr;
      if (table) add->Call(instance, name, table);
      return;
    }
    case eExportType::CanvasGroup:
      if (target != nullptr) ExportComponent<ui::CanvasGroup>(target, instance, add, name);
      return;
    case eExportType::SkeletalGraphic:
      if (target != nullptr) ExportComponent<skeletal::SkeletalGraphic>(target, instance, add, name);
      return;
    case eExportType::SkeletalAnimation:
      if (target != nullptr) ExportComponent<skeletal::SkeletalAnimation>(target, instance, add, name);
      return;
    case eExportType::RectTransform:
      if (target != nullptr) ExportComponent<ui::RectTransform>(target, instance, add, name);
      return;
    case eExportType::LuaListAdapter:
      if (target != nullptr) ExportComponent<LuaListAdapter>(target, instance, add, name);
      return;
    case eExportType::InputField:
      if (target != nullptr) ExportComponent<ui::InputField>(target, instance, add, name);
      return;
    default:
      s_logger().Error("UBehaviour TargetType not imp");
      return;
  }
}

void UBehaviourS::LookUpLifecycleFunctions() {
  if (lua_->initLuaFunc) return;
  lua_->initLuaFunc = true;
  const lua::LuaTablePtr& t = lua_->mLuaTable;
  auto get = [&t](const char* name) -> lua::LuaFunctionPtr {
    if (!t || t->TypeOf(name) != LUA_TFUNCTION) return nullptr;
    return t->Get<lua::LuaFunctionPtr>(name);
  };
  lua_->awakeFunc = get("Awake");
  lua_->onEnableFunc = get("OnEnable");
  lua_->startFunc = get("Start");
  lua_->onDisableFunc = get("OnDisable");
  lua_->onDestroyFunc = get("OnDestroy");
  lua_->baseEnableFunc = get("BaseEnable");
  lua_->baseDisableFunc = get("BaseDisable");
  lua_->baseDestroyFunc = get("BaseDestroy");
}

void UBehaviourS::Awake() {
  everAwake = true;
  if (everRegisterLeaker) {
    everRegisterLeaker = false;
    if (UBehaviourSProtecter* protecter = UBehaviourSProtecter::instance()) protecter->removeLeaker(this);
  }
  if (LuaFilePath.empty()) return;
  GetLuaTable();
  LookUpLifecycleFunctions();
  lua_->Call(lua_->awakeFunc);
}

void UBehaviourS::OnEnable() {
  if (!lua_->mLuaTable) return;
  lua_->Call(lua_->baseEnableFunc);
  lua_->Call(lua_->onEnableFunc);
}

void UBehaviourS::Start() {
  if (LuaFilePath.empty()) {
    s_logger().Warn("LuaFilePath is empty:" + gameObject()->name());
    return;
  }
  lua_->Call(lua_->startFunc);
}

void UBehaviourS::OnDisable() {
  if (!lua_->mLuaTable) return;
  lua_->Call(lua_->onDisableFunc);
  lua_->Call(lua_->baseDisableFunc);
}

void UBehaviourS::OnDestroy() {
  lua_->DestroyStep();
}

void UBehaviourS::SetParam(const std::string& path) {
  OnDestroy();
  LuaFilePath = path + ".lua";
  if (everAwake) Awake();
  if (gameObject()->activeInHierarchy() && enabled()) OnEnable();
}

void UBehaviourS::CallLuaFunction(const lua::LuaFunctionPtr& func) const {
  lua_->Call(func);
}

void UBehaviourS::AddEngineEventListener(const std::string& eventType, engine::GameObject* object,
                                         lua::LuaFunctionPtr func) {
  if (eventType.empty() || object == nullptr || object->IsDestroyed() || !func) return;
  auto& byObject = EngineEventListeners[eventType];
  auto found = byObject.find(object->GetInstanceID());
  if (found != byObject.end()) {
    found->second->SetListener(std::move(func));
    return;
  }
  lua::LuaTablePtr target = GetLuaTable();
  byObject.emplace(object->GetInstanceID(), std::make_shared<EngineEventListener>(
                                                eventType, object, std::move(func), std::move(target)));
}

void UBehaviourS::RemoveEngineEventListener(const std::string& eventType, engine::GameObject* object) {
  if (eventType.empty() || object == nullptr) return;
  auto byObject = EngineEventListeners.find(eventType);
  if (byObject == EngineEventListeners.end()) return;
  auto found = byObject->second.find(object->GetInstanceID());
  if (found == byObject->second.end()) return;
  std::shared_ptr<EngineEventListener> hook = std::move(found->second);
  byObject->second.erase(found);
  hook->Destroy();
}

}  // namespace ZuFramework
