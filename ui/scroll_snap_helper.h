// ScrollSnapHelper: the scripts' one object for a page-snapping scroll view
// (ui::ScrollSnap, set in the scene with the scroll view whose content it
// moves): add, move and remove pages, change pages with or without the eased
// move, read the pages and positions, and hear page changes.
//
//   local pager = go:GetComponent("ScrollSnapHelper")
//   pager:RegOnPageChanged(function(page) ... end)
//   pager:ChangePage(2, function() print("already there") end)
//   pager:ChangePageDirectly(0)
//
// Its Lua functions are called through LuaFunctionHelper (errors logged) and
// released through LuaFunctionHelper::Dispose when replaced or destroyed.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scroll_snap.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"

namespace Game {

class ScrollSnapHelper : public engine::Component {
 public:
  engine::Handle<ui::ScrollSnap> _scrollSnap;
  engine::Handle<ui::ScrollRect> _scrollRect;
  lua::LuaFunctionPtr _onTransitionChanged;
  lua::LuaFunctionPtr _onPageChanged;

  void RegOnPageChanged(lua::LuaFunctionPtr func);
  void RegOnTransitionChanged(lua::LuaFunctionPtr func);

  void AddChild(engine::GameObject* page, bool worldPositionStays);
  void AddChildAt(engine::GameObject* page, int index, bool worldPositionStays);
  void MoveChildToIndex(engine::GameObject* page, int index);
  engine::GameObject* RemoveChild(int index);
  void RefreshScrollSnap();
  void NextScreen();
  void PreviousScreen();
  // The eased move to the page; on the current page only onPageNotChange runs.
  void ChangePage(int page, const std::function<void()>& onPageNotChange = {});
  void ForceChangePage(int page);
  // The jump to the page without a move; nothing on the current page.
  virtual void ChangePageDirectly(int page);
  int GetCurrentPage() const;
  int GetPageCount() const;
  std::vector<engine::GameObject*> GetChildObjects() const;
  bool IsSettled() const;
  bool IsPageMoveStarted() const;
  int GetPageForPosition(engine::Vector3 position) const;
  engine::Vector3 GetPositionForPage(int page) const;

  void Awake() override;
  void OnDestroy() override;
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  virtual void OnSelectionPageChanged(int page);
  virtual void OnSelectionChangeStart();
  virtual void OnSelectionChangeEnd(int page);

 private:
  void Unsubscribe();

  // The actions it put on the page view's events, taken off at destruction.
  ui::UIActionPtr<int> pageChangedAction_;
  ui::UIActionPtr<> changeStartAction_;
  ui::UIActionPtr<int> changeEndAction_;
  engine::Handle<ui::ScrollSnap> subscribed_;
};

}  // namespace Game
