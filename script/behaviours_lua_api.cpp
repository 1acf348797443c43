/*
 * Describes the behaviour, view, pool and list classes in two ways: as Lua classes that scripts
 * can use, and as component types with named fields in a module's type registry.
 * RegisterBehaviourLuaApi runs the five helpers of the unnamed namespace in turn on one
 * lua::LuaState, while RegisterBehaviourTypes fills a di::ModuleInfo. The two lists are written
 * separately, so a member added to one does not appear in the other until it is listed there too.
 * Some entries bind a member directly; others use a lambda, for instance to turn an optional
 * string into a plain one or a held reference into a pointer.
 */
#include "script/behaviours_lua_api.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zu_component.h"
#include "engine/component_type.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "lua/class_builder.h"
#include "lua/delegate.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "script/game_manager.h"
#include "script/game_pool.h"
#include "script/global_call_lua.h"
#include "script/l_behaviour_s.h"
#include "script/lua_list_adapter.h"
#include "script/object_holder.h"
#include "script/singleton_lua.h"
#include "script/u_behaviour_s.h"
#include "script/u_behaviour_s_protecter.h"
#include "script/ui_utils.h"
#include "script/zu_view_form_options.h"

namespace ZuFramework {

namespace {

void RegisterHostEntry(lua::LuaState& state) {
  using G = Zuvanti::Pgame::GlobalCallLua;
  // BindSingleton takes the new builder and the chain continues from its result, so whatever it
  // adds and the members below belong to the same Lua class. New stands apart from that: each call
  // makes another GlobalCallLua, owned by its own shared_ptr.
  BindSingleton(lua::ClassBuilder<G>(state, "Zuvanti.Pgame.GlobalCallLua"))
      .StaticMethod("New", [] { return std::make_shared<G>(); })
      .Method("GetCurMapID", &G::GetCurMapID)
      .Method("GetLuaFunc", [](const G& g, std::string name) { return g.GetLuaFunc(name); })
      .Method("CallLuaFunc", [](const G& g, std::string name) { g.CallLuaFunc(name); })
      .StaticMethod("DoRequire", &G::DoRequire)
      .ToString([](const G&) { return std::string("Zuvanti.Pgame.GlobalCallLua"); });
}

// Members of a base are listed once, on the base; a derived class names that base through Base
// instead of repeating them.
void RegisterBehaviours(lua::LuaState& state) {
  using U = UBehaviourS;
  lua::ClassBuilder<U>(state, "ZuFramework.UBehaviourS")
      .Base<engine::Component>()
      .Method("HasAwake", &U::HasAwake)
      .Method("Awake", [](U& u) { u.Awake(); })
      .Method("OnDestroy", [](U& u) { u.OnDestroy(); })
      .Method("GetLuaTable", &U::GetLuaTable)
      .Method("GetLuaTableWithOutCreate", &U::GetLuaTableWithOutCreate)
      .Method("SetParam", [](U& u, std::string path) { u.SetParam(path); })
      .Method("AddEngineEventListener",
              [](U& u, std::optional<std::string> type, engine::GameObject* go, lua::LuaFunctionPtr f) {
                // The type is optional on the script side but a plain string in the member, so a
                // missing one is passed on as an empty string. The function reference is moved
                // because the lambda already owns its copy.
                u.AddEngineEventListener(type.value_or(std::string()), go, std::move(f));
              })
      .Method("RemoveEngineEventListener", [](U& u, std::optional<std::string> type, engine::GameObject* go) {
        // Fills in a missing type exactly as AddEngineEventListener does, so that a pair of calls
        // which both leave it out name the same type.
        u.RemoveEngineEventListener(type.value_or(std::string()), go);
      });
  // Adds no members of its own: what this binding offers comes from U through Base, so a method
  // bound on U above need not be listed here again.
  lua::ClassBuilder<LBehaviourS>(state, "ZuFramework.LBehaviourS").Base<U>();
  // The defines are bound as static methods, not fields, so a script has to call them to get a
  // value.
  lua::ClassBuilder<LuaDefine>(state, "ZuFramework.LuaDefine")
      .StaticMethod("ENGINE_ANDROID", &LuaDefine::ENGINE_ANDROID)
      .StaticMethod("ENGINE_IOS", &LuaDefine::ENGINE_IOS)
      .StaticMethod("ENGINE_EDITOR", &LuaDefine::ENGINE_EDITOR)
      .StaticMethod("PLATFORM_GOOGLE", &LuaDefine::PLATFORM_GOOGLE)
      .StaticMethod("PLATFORM_APPSTORE", &LuaDefine::PLATFORM_APPSTORE)
      .StaticMethod("PLATFORM_WECHAT", &LuaDefine::PLATFORM_WECHAT);
}

void RegisterViews(lua::LuaState& state) {
  using V = ZuViewFormOptions;
  // The Field entries bind the data members themselves, so a script's assignment changes the
  // component directly. AddGameObject and AddAsset are actions in the shape of properties:
  // assigning runs the add method, and reading gives null or an empty ObjectRef. Two assignments
  // in a row therefore make two add calls; the second does not replace a stored property value.
  lua::ClassBuilder<V>(state, "ZuFramework.ZuViewFormOptions")
      .Base<engine::Component>()
      .Field("isHotUpdateView", &V::isHotUpdateView)
      .Field("isModal", &V::isModal)
      .Field("isShowMask", &V::isShowMask)
      .Field("isClickEmptyEnabled", &V::isClickEmptyEnabled)
      .Field("layer", &V::layer)
      .Field("isDestroyOnHide", &V::isDestroyOnHide)
      .Field("isAndroidBackEnabled", &V::isAndroidBackEnabled)
      .Property(
          "AddGameObject", [](const V&) -> engine::GameObject* { return nullptr; },
          [](V& v, engine::GameObject* go) { v.AddGameObject(go); })
      .Property(
          "AddAsset", [](const V&) { return ObjectRef(); },
          [](V& v, ObjectRef asset) { v.AddAsset(std::move(asset)); })
      .Method("CopyGameObjectToLuaTable", &V::CopyGameObjectToLuaTable)
      .Method("CopyAssetToLuaTable", &V::CopyAssetToLuaTable)
      .Method("CopyDataToLuaTable", &V::CopyDataToLuaTable)
      .StaticMethod("Texture2DToSprite",
                    [](ObjectRef asset) { return V::Texture2DToSprite(std::move(asset)); });

  using H = ZuGameObjectHolder;
  // Uses the same assign-to-add properties as ZuViewFormOptions. The fields DoNotCreateChildView
  // and ChildViewLuaPath are not bound for scripts here; they are listed only with the component
  // type in RegisterBehaviourTypes.
  lua::ClassBuilder<H>(state, "ZuFramework.ZuGameObjectHolder")
      .Base<engine::Component>()
      .Property(
          "AddGameObject", [](const H&) -> engine::GameObject* { return nullptr; },
          [](H& h, engine::GameObject* go) { h.AddGameObject(go); })
      .Property(
          "AddAsset", [](const H&) { return ObjectRef(); },
          [](H& h, ObjectRef asset) { h.AddAsset(std::move(asset)); })
      .Method("CopyGameObjectToLuaTable", &H::CopyGameObjectToLuaTable)
      .Method("CopyAssetToLuaTable", &H::CopyAssetToLuaTable);

  // The script brings the destination table to CopyToLuaTable, and the lambda returns nothing, so
  // the result has to be read from that same table.
  lua::ClassBuilder<AssetHolder>(state, "ZuFramework.AssetHolder")
      .Base<engine::Component>()
      .Method("CopyToLuaTable",
              [](const AssetHolder& h, lua::LuaTablePtr t) { h.CopyToLuaTable(std::move(t)); })
      .Method("ToString", [](const AssetHolder& h) { return h.ToString(); });
  lua::ClassBuilder<GameObjectHolder>(state, "ZuFramework.GameObjectHolder")
      .Base<engine::Component>()
      .Method("CopyToLuaTable",
              [](const GameObjectHolder& h, lua::LuaTablePtr t) { h.CopyToLuaTable(std::move(t)); })
      .Method("ToString", [](const GameObjectHolder& h) { return h.ToString(); });

  using P = PrefabOptions;
  // GetBoolValue takes the value to fall back on as its second argument. No lua::Defaults is
  // declared for it, unlike the parent argument of GamePool's GetObj.
  lua::ClassBuilder<P>(state, "ZuFramework.PrefabOptions")
      .Base<engine::Component>()
      .Method("CopyToLuaTable", &P::CopyToLuaTable)
      .Method("GetOptions", &P::GetOptions)
      .Method("GetBoolValue", [](const P& p, std::string key, bool def) { return p.GetBoolValue(key, def); });
  lua::ClassBuilder<ViewOptions>(state, "ZuFramework.ViewOptions").Base<P>();

  using L = ViewLayer;
  // The canvas, camera and container are kept in reference members, so the getters unwrap them
  // with Get() and the setters assign a raw pointer back into them. layerName and cameraDepth come
  // from member functions and have no setter, which makes them read-only for scripts.
  lua::ClassBuilder<L>(state, "ZuFramework.ViewLayer")
      .Base<engine::Component>()
      .Property(
          "layerCanvas", [](const L& l) { return l.layerCanvas.Get(); },
          [](L& l, ui::Canvas* c) { l.layerCanvas = c; })
      .Property(
          "layerCamera", [](const L& l) { return l.layerCamera.Get(); },
          [](L& l, engine::Camera* c) { l.layerCamera = c; })
      .Property(
          "layerContainer", [](const L& l) { return l.layerContainer.Get(); },
          [](L& l, engine::Transform* t) { l.layerContainer = t; })
      .Property("layerName", [](const L& l) { return l.layerName(); })
      .Property("cameraDepth", [](const L& l) { return l.cameraDepth(); });
}

// GamePool keeps its ObjList entries by value, while scripts handle them as shared objects. The
// read and write lambdas convert between the two forms by copying, and both list properties of the
// pool go through them.
void RegisterPools(lua::LuaState& state) {
  // The constructor lets a script build new entries to put in a list that it then assigns to
  // _objArr or _uiArr.
  lua::ClassBuilder<ObjList>(state, "ZuFramework.ObjList")
      .Constructor<>()
      .Property(
          "prefab", [](const ObjList& o) { return o.prefab.Get(); },
          [](ObjList& o, engine::GameObject* go) { o.prefab = go; })
      .Field("maxSize", &ObjList::maxSize);

  using Entries = std::vector<std::shared_ptr<ObjList>>;
  // Each entry is copied into an object of its own, so editing one does not touch the pool. If an
  // entry has maxSize 5 and a script sets 10 on the object it read, the pool still holds 5 until
  // the script assigns the list back.
  auto read = [](const std::vector<ObjList>& list) {
    Entries out;
    for (const ObjList& o : list) out.push_back(std::make_shared<ObjList>(o));
    return out;
  };
  // Replaces the whole list rather than merging into it, so assigning an empty list empties the
  // pool's. Clearing first cannot harm the incoming entries, because read made them as separate
  // copies.
  auto write = [](std::vector<ObjList>& list, const Entries& entries) {
    list.clear();
    for (const auto& e : entries) {
      // Null entries are skipped, which closes the gap: a list of A, null, B is stored as A, B,
      // and B moves from index 2 to index 1.
      if (e) list.push_back(*e);
    }
  };
  using G = GamePool;
  // The two conversion lambdas are captured by value because the property accessors are called
  // after this function has returned. A script may leave out the parent in GetObj and GetUIObj,
  // and the member then receives a null Transform.
  lua::ClassBuilder<G>(state, "ZuFramework.GamePool")
      .Base<engine::Component>()
      .Method("preLoad", &G::preLoad)
      .Method("LoadingPool", &G::LoadingPool)
      .Method(
          "GetObj", [](G& g, std::string name, engine::Transform* parent) { return g.GetObj(name, parent); },
          lua::Defaults(static_cast<engine::Transform*>(nullptr)))
      .Method(
          "GetUIObj",
          [](G& g, std::string name, engine::Transform* parent) { return g.GetUIObj(name, parent); },
          lua::Defaults(static_cast<engine::Transform*>(nullptr)))
      .Method("RemoveObj", &G::RemoveObj)
      .Method("RemoveUIObj", &G::RemoveUIObj)
      .Method("Clear", [](G& g, std::string name) { g.Clear(name); })
      .Method("ClearAll", &G::ClearAll)
      .Property(
          "_objArr", [read](const G& g) { return read(g._objArr); },
          [write](G& g, Entries e) { write(g._objArr, e); })
      .Property(
          "_uiArr", [read](const G& g) { return read(g._uiArr); },
          [write](G& g, Entries e) { write(g._uiArr, e); });
}

void RegisterListAdapter(lua::LuaState& state) {
  using D = ui::SimpleDataHelper<std::int32_t>;
  // Count and List have getters only, so scripts change the data through the methods. The List
  // lambda returns by value: a reference coming from List() would be copied at this point.
  lua::ClassBuilder<D>(state, "ZuFramework.LuaListAdapterData")
      .Property("Count", &D::Count)
      .Property("List", [](const D& d) { return d.List(); })
      .Method("Get", &D::Get)
      .Method("InsertItems", &D::InsertItems)
      .Method("InsertOne", &D::InsertOne)
      .Method("InsertItemsAtEnd", &D::InsertItemsAtEnd)
      .Method("RemoveItems", &D::RemoveItems)
      .Method("RemoveOne", &D::RemoveOne)
      .Method("ResetItems", [](D& d, std::vector<std::int32_t> items) { d.ResetItems(std::move(items)); });

  // Neither property has a setter, so scripts can read a holder's root and index but cannot move
  // it to another item through them.
  lua::ClassBuilder<MyListItemViewsHolder>(state, "ZuFramework.MyListItemViewsHolder")
      .Property("root", [](const MyListItemViewsHolder& h) { return h.root(); })
      .Property("itemIndex", [](const MyListItemViewsHolder& h) { return h.itemIndex; });

  using A = LuaListAdapter;
  // Items can be passed as integer values, through SetItems and AddItemsAt's companions on Data,
  // or as bare counts: InsertItems and RemoveItems take an index and a count, and ResetItems takes
  // a count alone.
  lua::ClassBuilder<A>(state, "ZuFramework.LuaListAdapter")
      .Base<engine::Component>()
      .Method("BindDataSource", &A::BindDataSource)
      .Method("SetItems", [](A& a, std::vector<std::int32_t> items) { a.SetItems(std::move(items)); })
      .Method("AddItemsAt", &A::AddItemsAt)
      .Method("RemoveItemsFrom", &A::RemoveItemsFrom)
      .Property("Data", &A::Data)
      .Method("Init", [](A& a) { a.Init(); })
      .Method("Refresh", [](A& a) { a.Refresh(); })
      .Method("GetItemsCount", [](const A& a) { return a.GetItemsCount(); })
      .Method("InsertItems", [](A& a, int index, int count) { a.InsertItems(index, count); })
      .Method("RemoveItems", [](A& a, int index, int count) { a.RemoveItems(index, count); })
      .Method("ResetItems", [](A& a, int count) { a.ResetItems(count); })
      .Method("ScrollTo", [](A& a, int index) { a.ScrollTo(index); })
      .Method(
          "SmoothScrollTo",
          [](A& a, int index, float seconds, std::function<void()> done) {
            // The callback is the one argument with a default, so a call with just an index and a
            // duration arrives here with an empty std::function. Code that runs it has to test it
            // first, since calling an empty one throws std::bad_function_call.
            a.SmoothScrollTo(index, seconds, std::move(done));
          },
          lua::Defaults(std::function<void()>()))
      .Method("BringToView", [](A& a, int index) { a.BringToView(index); })
      .Method("GetNormalizedPosition", [](const A& a) { return a.GetNormalizedPosition(); })
      .Method("SetNormalizedPosition", [](A& a, float position) { a.SetNormalizedPosition(position); })
      .Method("GetItemViewsHolderIfVisible",
              [](const A& a, int index) { return a.GetItemViewsHolderIfVisible(index); })
      .Property("VisibleItemsCount", [](const A& a) { return a.visibleItemsCount(); });

  // The useful members are static and need no instance. The constructor and New are both bound, so
  // a script can create an object in either way.
  lua::ClassBuilder<UIUtils>(state, "ZuFramework.UIUtils")
      .Constructor<>()
      .StaticMethod("New", [] { return std::make_shared<UIUtils>(); })
      .StaticMethod("ForceRebuildLayoutImmediate", &UIUtils::ForceRebuildLayoutImmediate)
      .StaticMethod("SetGraphicAlpha", &UIUtils::SetGraphicAlpha)
      .StaticMethod("SetOverrideSorting",
                    [](engine::GameObject* go, bool raycaster, int order, std::optional<std::string> layer) {
                      // A missing layer name reaches SetOverrideSorting as an empty string,
                      // because the member takes a plain string.
                      UIUtils::SetOverrideSorting(go, raycaster, order, layer.value_or(std::string()));
                    })
      .StaticMethod("ResetOverrideSorting", &UIUtils::ResetOverrideSorting);
}

}  // namespace

// Within the helpers a base class is bound before the classes derived from it, as with UBehaviourS
// before LBehaviourS and PrefabOptions before ViewOptions. A new class fits best in the helper
// that already holds its base.
void RegisterBehaviourLuaApi(lua::LuaState& state) {
  RegisterHostEntry(state);
  RegisterBehaviours(state);
  RegisterViews(state);
  RegisterPools(state);
  RegisterListAdapter(state);
}

// Each entry gives a class its registered name, its namespace, its base and a ComponentType
// attribute that lists the named fields. The names are string literals, so renaming a C++ member
// leaves the registered name as it was.
void RegisterBehaviourTypes(di::ModuleInfo& m) {
  const char* ns = "ZuFramework";
  using engine::ComponentType;
  // This class sits in its own namespace, so it passes that name instead of ns. It is registered
  // as a component type only and has no Lua class in RegisterBehaviourLuaApi.
  m.Class<Zuvanti::Pgame::GameManager>("GameManager", "Zuvanti.Pgame")
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<Zuvanti::Pgame::GameManager>());
  m.Class<UBehaviourS>("UBehaviourS", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<UBehaviourS>().Field("LuaFilePath", &UBehaviourS::LuaFilePath));
  // LuaFilePath is listed here as well as on UBehaviourS, so a change to its registered name has
  // to be made in both entries.
  m.Class<LBehaviourS>("LBehaviourS", ns)
      .Base<UBehaviourS>()
      .Attribute(ComponentType::Of<LBehaviourS>()
                     .Field("LuaFilePath", &LBehaviourS::LuaFilePath)
                     .Field("funcDesc", &LBehaviourS::funcDesc));
  m.Class<UBehaviourSProtecter>("UBehaviourSProtecter", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<UBehaviourSProtecter>());
  // These are the same seven options that RegisterViews binds for scripts, under the same names. A
  // new option meant for both uses needs a line in each function.
  m.Class<ZuViewFormOptions>("ZuViewFormOptions", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<ZuViewFormOptions>()
                     .Field("isHotUpdateView", &ZuViewFormOptions::isHotUpdateView)
                     .Field("isModal", &ZuViewFormOptions::isModal)
                     .Field("isShowMask", &ZuViewFormOptions::isShowMask)
                     .Field("isClickEmptyEnabled", &ZuViewFormOptions::isClickEmptyEnabled)
                     .Field("layer", &ZuViewFormOptions::layer)
                     .Field("isDestroyOnHide", &ZuViewFormOptions::isDestroyOnHide)
                     .Field("isAndroidBackEnabled", &ZuViewFormOptions::isAndroidBackEnabled));
  m.Class<ZuGameObjectHolder>("ZuGameObjectHolder", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<ZuGameObjectHolder>()
                     .Field("DoNotCreateChildView", &ZuGameObjectHolder::DoNotCreateChildView)
                     .Field("ChildViewLuaPath", &ZuGameObjectHolder::ChildViewLuaPath));
  m.Class<AssetHolder>("AssetHolder", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<AssetHolder>());
  m.Class<GameObjectHolder>("GameObjectHolder", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<GameObjectHolder>());
  // _boolKeys is named only with the component type; the Lua class offers GetOptions and
  // GetBoolValue and does not bind the field.
  m.Class<PrefabOptions>("PrefabOptions", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<PrefabOptions>().Field("_boolKeys", &PrefabOptions::_boolKeys));
  m.Class<ViewOptions>("ViewOptions", ns)
      .Base<PrefabOptions>()
      .Attribute(ComponentType::Of<ViewOptions>().Field("_boolKeys", &ViewOptions::_boolKeys));
  m.Class<ViewLayer>("ViewLayer", ns).Base<engine::Component>().Attribute(ComponentType::Of<ViewLayer>());
  // No fields are named for the pool, so this entry describes just the class and its base; scripts
  // reach its lists through the _objArr and _uiArr properties.
  m.Class<GamePool>("GamePool", ns).Base<engine::Component>().Attribute(ComponentType::Of<GamePool>());
  m.Class<LuaListAdapter>("LuaListAdapter", ns)
      .Base<engine::Component>()
      .Attribute(ComponentType::Of<LuaListAdapter>());
}

}  // namespace ZuFramework
