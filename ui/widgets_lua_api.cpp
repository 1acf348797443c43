/*
 * Makes seven UI components known in two ways: to scripts, by binding members to Lua class names,
 * and to the type registry, by listing the fields that a template can fill. The two sides keep
 * separate lists, so a member added to one does not appear in the other; requestInterval stands in
 * both, preLoadCount only among the component fields. RegisterWidgetsLuaApi runs the four
 * file-local binders over one Lua state, and RegisterWidgetTypes fills a single registry module.
 */
#include "ui/widgets_lua_api.h"

#include <functional>

#include "core/register.h"
#include "engine/component_type.h"
#include "engine/ui/rect_transform.h"
#include "lua/class_builder.h"
#include "lua/delegate.h"
#include "lua/lua_state.h"
#include "ui/gesture_listener.h"
#include "ui/scroll_snap_helper.h"
#include "ui/tab_group.h"
#include "ui/virtual_list.h"

namespace ZuFramework::UIKit {

namespace {

void RegisterScrollSnapHelper(lua::LuaState& state) {
  using H = Game::ScrollSnapHelper;
  // ChangePage and ChangePageDirectly go through lambdas that fix the arguments a script passes.
  // For ChangePage an empty function is the default for onPageNotChange, so ChangePage(2) reaches
  // the helper with an empty callback. IsPageMoveStarted is a property and is read without a call,
  // while IsSettled is a method and needs one.
  lua::ClassBuilder<H>(state, "Game.ScrollSnapHelper")
      .Base<engine::Component>()
      .Method("RegOnPageChanged", &H::RegOnPageChanged)
      .Method("RegOnTransitionChanged", &H::RegOnTransitionChanged)
      .Method("AddChild", &H::AddChild)
      .Method("AddChildAt", &H::AddChildAt)
      .Method("MoveChildToIndex", &H::MoveChildToIndex)
      .Method("RemoveChild", &H::RemoveChild)
      .Method("RefreshScrollSnap", &H::RefreshScrollSnap)
      .Method("NextScreen", &H::NextScreen)
      .Method("PreviousScreen", &H::PreviousScreen)
      .Method(
          "ChangePage",
          [](H& h, int page, std::function<void()> onPageNotChange) { h.ChangePage(page, onPageNotChange); },
          lua::Defaults(std::function<void()>()))
      .Method("ForceChangePage", &H::ForceChangePage)
      .Method("ChangePageDirectly", [](H& h, int page) { h.ChangePageDirectly(page); })
      .Method("GetCurrentPage", &H::GetCurrentPage)
      .Method("GetPageCount", &H::GetPageCount)
      .Method("GetChildObjects", &H::GetChildObjects)
      .Method("IsSettled", &H::IsSettled)
      .Property("IsPageMoveStarted", &H::IsPageMoveStarted)
      .Method("GetPageForPosition", &H::GetPageForPosition)
      .Method("GetPositionForPage", &H::GetPositionForPage);
}

void RegisterGestureListener(lua::LuaState& state) {
  using G = Game::GestureListener;
  // The three tuning fields are also listed in RegisterWidgetTypes, so a template can set them and
  // a script can change them later. Each of the seven events has an Add and a Remove entry; keep
  // them in pairs, or a script cannot take back what it added.
  lua::ClassBuilder<G>(state, "Game.GestureListener")
      .Base<engine::Component>()
      .Field("AngleHorizontal", &G::AngleHorizontal)
      .Field("AngleVertical", &G::AngleVertical)
      .Field("TimeLimit", &G::TimeLimit)
      .Method("AddBeginDragListener", &G::AddBeginDragListener)
      .Method("RemoveBeginDragListener", &G::RemoveBeginDragListener)
      .Method("AddDragListener", &G::AddDragListener)
      .Method("RemoveDragListener", &G::RemoveDragListener)
      .Method("AddEndDragListener", &G::AddEndDragListener)
      .Method("RemoveEndDragListener", &G::RemoveEndDragListener)
      .Method("AddLeftListener", &G::AddLeftListener)
      .Method("RemoveLeftListener", &G::RemoveLeftListener)
      .Method("AddRightListener", &G::AddRightListener)
      .Method("RemoveRightListener", &G::RemoveRightListener)
      .Method("AddUpListener", &G::AddUpListener)
      .Method("RemoveUpListener", &G::RemoveUpListener)
      .Method("AddDownListener", &G::AddDownListener)
      .Method("RemoveDownListener", &G::RemoveDownListener);
}

void RegisterTabs(lua::LuaState& state) {
  // selectedIndex and buttonCount get a reader and no writer, so a script changes the tab through
  // Select.
  lua::ClassBuilder<TabGroup>(state, "ZuFramework.TabGroup")
      .Base<engine::Component>()
      .Method("Select", &TabGroup::Select)
      .Method("OnChanged", &TabGroup::OnChanged)
      .Method("GetButton", &TabGroup::GetButton)
      .Property("selectedIndex", &TabGroup::selectedIndex)
      .Property("buttonCount", &TabGroup::buttonCount);
  // TabButton is the one class here with a bound subclass; pushed as its runtime class, a
  // SwapTabButton handed out as a TabButton keeps its own script class.
  lua::ClassBuilder<TabButton>(state, "ZuFramework.TabButton")
      .Base<engine::Component>()
      .PushAsRuntimeClass()
      .Method("GetButton", [](const TabButton& b) { return b.GetButton(); });
  lua::ClassBuilder<SwapTabButton>(state, "ZuFramework.SwapTabButton").Base<TabButton>();
}

void RegisterVirtualList(lua::LuaState& state) {
  using L = VirtualList;
  // Set the templates before calling RegGetItemPrefabIndex, since the list keeps that function
  // only while it has two or more of them. Templates are reached through GetItemPrefabs and
  // SetItemPrefabs, not as a field. The scrollRect lambda takes a mutable list because the
  // accessor is not const.
  lua::ClassBuilder<L>(state, "ZuFramework.VirtualList")
      .Base<engine::Component>()
      .Method("RegOnInitializeItem", &L::RegOnInitializeItem)
      .Method("RegOnRequestItem", &L::RegOnRequestItem)
      .Method("RegOnReleaseItem", &L::RegOnReleaseItem)
      .Method("RegOnDestroyItem", &L::RegOnDestroyItem)
      .Method("RegGetItemPrefabIndex", &L::RegGetItemPrefabIndex)
      .Method("Rebuild", &L::Rebuild)
      .Method("AddItems", &L::AddItems)
      .Method("ClearList", &L::ClearList)
      .Method("InitializeManually", &L::InitializeManually)
      .Method("ForceUpdateList", &L::ForceUpdateList)
      .Method("ForceRebuildLayout", &L::ForceRebuildLayout)
      .Method("NotifyItemSizeChanging", &L::NotifyItemSizeChanging)
      .Method("NotifyItemSizeChanged", &L::NotifyItemSizeChanged)
      .Method("GetItemPrefabs", &L::GetItemPrefabs)
      .Method("SetItemPrefabs", &L::SetItemPrefabs)
      .Method("GetRequestedItems", &L::GetRequestedItems)
      .Field("requestInterval", &L::requestInterval)
      .Field("allowReverseRequest", &L::allowReverseRequest)
      .Property("itemCount", &L::itemCount)
      .Property("scrollRect", [](L& l) { return l.scrollRect(); });
  using I = VirtualListItem;
  // size has no writer, since CalculateSize measures it; luaTarget has one, so a script may swap
  // the table that the initialize callback returned. index counts from 0 while Lua arrays count
  // from 1, so the item with index 4 shows entry 5.
  lua::ClassBuilder<I>(state, "ZuFramework.VirtualListItem")
      .Base<engine::Component>()
      .Field("index", &I::index)
      .Field("prefabIndex", &I::prefabIndex)
      .Property(
          "luaTarget", [](const I& i) { return i.luaTarget; },
          [](I& i, lua::LuaTablePtr target) { i.luaTarget = std::move(target); })
      .Property("size", [](const I& i) { return i.size; })
      .Property("rectTransform", [](I& i) { return i.rectTransform(); })
      .Method("CalculateSize", &I::CalculateSize);
}

}  // namespace

void RegisterWidgetsLuaApi(lua::LuaState& state) {
  RegisterScrollSnapHelper(state);
  RegisterGestureListener(state);
  RegisterTabs(state);
  RegisterVirtualList(state);
}

void RegisterWidgetTypes(di::TypeRegistry& registry) {
  using engine::ComponentType;
  auto& m = registry.Module(Core::kModuleName);
  using H = Game::ScrollSnapHelper;
  m.Class<H>("ScrollSnapHelper", "Game")
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(
          ComponentType::Of<H>().Field("_scrollSnap", &H::_scrollSnap).Field("_scrollRect", &H::_scrollRect));
  using G = Game::GestureListener;
  m.Class<G>("GestureListener", "Game")
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<G>()
                     .Field("AngleHorizontal", &G::AngleHorizontal)
                     .Field("AngleVertical", &G::AngleVertical)
                     .Field("TimeLimit", &G::TimeLimit));
  // The registered namespace leaves out the UIKit part of the C++ one, so these types carry the
  // same full names as their script classes, such as ZuFramework.TabGroup.
  const char* ns = "ZuFramework";
  m.Class<TabGroup>("TabGroup", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<TabGroup>().Field("_buttons", &TabGroup::_buttons));
  m.Class<TabButton>("TabButton", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<TabButton>().Field("_button", &TabButton::_button));
  // The Lua callbacks are not among the fields, so a template cannot supply them; they have to be
  // registered on the live list.
  m.Class<VirtualList>("VirtualList", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<VirtualList>()
                     .Field("requestInterval", &VirtualList::requestInterval)
                     .Field("allowReverseRequest", &VirtualList::allowReverseRequest)
                     .Field("_itemPrefabs", &VirtualList::_itemPrefabs)
                     .Field("preLoadCount", &VirtualList::preLoadCount));
  // Lists no fields: index, size and luaTarget belong to the running list, not to a template.
  m.Class<VirtualListItem>("VirtualListItem", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<VirtualListItem>());
  // _button is listed here as well as for TabButton, so this list is complete without the base's.
  m.Class<SwapTabButton>("SwapTabButton", ns)
      .Base<TabButton>()
      .NoFactory()
      .Attribute(ComponentType::Of<SwapTabButton>()
                     .Field("_button", &SwapTabButton::_button)
                     .Field("_normalTarget", &SwapTabButton::_normalTarget)
                     .Field("_selectedTarget", &SwapTabButton::_selectedTarget));
}

}  // namespace ZuFramework::UIKit
