/*
 * Forwards page operations from scripts to a scroll snap view and passes the view's events back to
 * two Lua functions. Awake puts three listeners on the view, the protected handlers turn their
 * events into Lua calls, and OnDestroy takes the listeners off before it releases the functions.
 * The view's handle is looked up again in each operation, so without a view they do nothing or
 * return an empty value; MoveChildToIndex logs an error instead.
 */
#include "ui/scroll_snap_helper.h"

#include <stdexcept>

#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "script/lua_function_helper.h"

namespace Game {

using ZuFramework::LuaFunctionHelper;

namespace {

// Stores a function in place of the one before, which is released.
void Replace(lua::LuaFunctionPtr& slot, lua::LuaFunctionPtr func) {
  // Registering the function already held must not release it, since the slot goes on using it.
  if (slot != func) LuaFunctionHelper::Dispose(slot);
  slot = std::move(func);
}

}  // namespace

void ScrollSnapHelper::Awake() {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  if (snap == nullptr) return;
  // The actions capture a handle instead of this and resolve it at each event, so an event that
  // arrives when the helper no longer resolves is dropped.
  engine::Handle<ScrollSnapHelper> self(this);
  pageChangedAction_ = ui::MakeAction([self](int page) {
    if (ScrollSnapHelper* h = self.Get()) h->OnSelectionPageChanged(page);
  });
  changeStartAction_ = ui::MakeAction([self] {
    if (ScrollSnapHelper* h = self.Get()) h->OnSelectionChangeStart();
  });
  changeEndAction_ = ui::MakeAction([self](int page) {
    if (ScrollSnapHelper* h = self.Get()) h->OnSelectionChangeEnd(page);
  });
  // The same action objects are kept in members because Unsubscribe has to hand them to
  // RemoveListener again.
  snap->onSelectionPageChanged()->AddListener(pageChangedAction_);
  snap->onSelectionChangeStart()->AddListener(changeStartAction_);
  snap->onSelectionChangeEnd()->AddListener(changeEndAction_);
  // Remembers the view that really got the listeners: _scrollSnap is public and may point to
  // another view by the time of Unsubscribe.
  subscribed_ = snap;
}

void ScrollSnapHelper::Unsubscribe() {
  if (ui::ScrollSnap* snap = subscribed_.Get()) {
    snap->onSelectionPageChanged()->RemoveListener(pageChangedAction_);
    snap->onSelectionChangeStart()->RemoveListener(changeStartAction_);
    snap->onSelectionChangeEnd()->RemoveListener(changeEndAction_);
  }
  subscribed_ = nullptr;
}

void ScrollSnapHelper::OnDestroy() {
  // Listeners go first, so that no page event can reach a handler after its Lua function is
  // released.
  Unsubscribe();
  LuaFunctionHelper::Dispose(_onTransitionChanged);
  LuaFunctionHelper::Dispose(_onPageChanged);
}

void ScrollSnapHelper::OnSelectionPageChanged(int page) {
  LuaFunctionHelper::Call(_onPageChanged, page);
}

void ScrollSnapHelper::OnSelectionChangeStart() {
  LuaFunctionHelper::Call(_onTransitionChanged, true);
}

// The page is not passed on: the transition function hears only true at the start and false at the
// end, and the page comes through RegOnPageChanged.
void ScrollSnapHelper::OnSelectionChangeEnd(int) {
  LuaFunctionHelper::Call(_onTransitionChanged, false);
}

void ScrollSnapHelper::RegOnPageChanged(lua::LuaFunctionPtr func) {
  Replace(_onPageChanged, std::move(func));
}

void ScrollSnapHelper::RegOnTransitionChanged(lua::LuaFunctionPtr func) {
  Replace(_onTransitionChanged, std::move(func));
}

void ScrollSnapHelper::AddChild(engine::GameObject* page, bool worldPositionStays) {
  if (ui::ScrollSnap* snap = _scrollSnap.Get()) snap->AddChild(page, worldPositionStays);
}

void ScrollSnapHelper::AddChildAt(engine::GameObject* page, int index, bool worldPositionStays) {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  // This test comes before the one for the page, so a null page throws only when there is a view
  // with content to add it to.
  if (snap == nullptr || snap->content() == nullptr) return;
  if (page == nullptr) throw std::invalid_argument("ScrollSnapHelper.AddChildAt: no page object");
  if (ui::ScrollRect* scroll = snap->scrollRect()) scroll->SetHorizontalNormalizedPosition(0);
  page->transform()->SetParent(snap->content()->transform(), worldPositionStays);
  // A sibling index counts among the children of the current parent, so it is set after SetParent.
  page->transform()->SetSiblingIndex(index);
  RefreshScrollSnap();
}

void ScrollSnapHelper::MoveChildToIndex(engine::GameObject* page, int index) {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  ui::RectTransform* container = snap != nullptr ? snap->content() : nullptr;
  // The null tests must precede the parent comparison, which dereferences both. A missing view
  // leaves container null and so ends in the same error message.
  if (page == nullptr || container == nullptr || page->transform()->parent() != container->transform()) {
    engine::Console::Error(
        "In function 'MoveChildToIndex': the game object given by user isn't one child of this scroll snap!");
    return;
  }
  // Only the sibling order changes; unlike in AddChildAt, no RefreshScrollSnap follows, so the
  // page layout is not redone here.
  page->transform()->SetSiblingIndex(index);
}

engine::GameObject* ScrollSnapHelper::RemoveChild(int index) {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  return snap != nullptr ? snap->RemoveChild(index) : nullptr;
}

// The order matters: the child list is read again first, because distributing the pages, updating
// their visibility and placing the container build on it. The visibility step is left out for a
// view without a mask area.
void ScrollSnapHelper::RefreshScrollSnap() {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  if (snap == nullptr) return;
  snap->UpdateChildObjects();
  snap->DistributePages();
  if (snap->maskArea() != nullptr) snap->UpdateVisible();
  snap->SetScrollContainerPosition();
}

void ScrollSnapHelper::NextScreen() {
  if (ui::ScrollSnap* snap = _scrollSnap.Get()) snap->NextScreen();
}

void ScrollSnapHelper::PreviousScreen() {
  if (ui::ScrollSnap* snap = _scrollSnap.Get()) snap->PreviousScreen();
}

void ScrollSnapHelper::ChangePage(int page, const std::function<void()>& onPageNotChange) {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  if (snap == nullptr) return;
  // With page 2 current, ChangePage(2, f) calls f before returning and starts no move, while
  // ChangePage(3, f) starts the move and never calls f.
  if (page != snap->currentPage()) {
    snap->GoToScreen(page);
  } else if (onPageNotChange) {
    onPageNotChange();
  }
}

void ScrollSnapHelper::ForceChangePage(int page) {
  // Has no test against the current page, so GoToScreen is called even for the page already shown.
  if (ui::ScrollSnap* snap = _scrollSnap.Get()) snap->GoToScreen(page);
}

void ScrollSnapHelper::ChangePageDirectly(int page) {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  ui::ScrollRect* scroll = _scrollRect.Get();
  if (snap == nullptr || page == snap->currentPage()) return;
  if (scroll != nullptr && scroll->content() != nullptr) {
    engine::Transform* content = scroll->content()->transform();
    // GetPositionForPage fills this vector by reference. Starting from the present local position
    // means that a coordinate it leaves alone keeps its value.
    engine::Vector3 position = content->localPosition();
    snap->GetPositionForPage(page, position);
    content->SetLocalPosition(position);
  }
  // Runs even when there is no scroll content to move, so the page number changes in either case.
  snap->SetCurrentPage(page);
}

int ScrollSnapHelper::GetCurrentPage() const {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  // 0 is also a usable page number, so callers can't tell a missing view from page 0 by this
  // result.
  return snap != nullptr ? snap->currentPage() : 0;
}

int ScrollSnapHelper::GetPageCount() const {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  return snap != nullptr ? snap->pageCount() : 0;
}

std::vector<engine::GameObject*> ScrollSnapHelper::GetChildObjects() const {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  return snap != nullptr ? snap->ChildObjects() : std::vector<engine::GameObject*>{};
}

bool ScrollSnapHelper::IsSettled() const {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  return snap != nullptr && snap->isSettled();
}

bool ScrollSnapHelper::IsPageMoveStarted() const {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  return snap != nullptr && snap->isPageMoveStarted();
}

int ScrollSnapHelper::GetPageForPosition(engine::Vector3 position) const {
  ui::ScrollSnap* snap = _scrollSnap.Get();
  return snap != nullptr ? snap->GetPageForPosition(position) : 0;
}

engine::Vector3 ScrollSnapHelper::GetPositionForPage(int page) const {
  engine::Vector3 position{};
  if (ui::ScrollSnap* snap = _scrollSnap.Get()) snap->GetPositionForPage(page, position);
  return position;
}

// A copied component still holds handles to the original's view and scroll rect; the map turns
// them into their counterparts. subscribed_ needs no mapping because Clone empties it.
void ScrollSnapHelper::RemapReferences(const engine::CloneMap& map) {
  _scrollSnap = map.Map(_scrollSnap);
  _scrollRect = map.Map(_scrollRect);
}

// The Lua functions are set to null in the copy without Dispose, since the original still uses
// them. With its actions and subscribed_ empty too, the copy can't unsubscribe the original's
// listeners, and its own Awake makes new ones.
std::unique_ptr<engine::Component> ScrollSnapHelper::Clone() const {
  auto copy = CloneOf(*this);
  auto& helper = static_cast<ScrollSnapHelper&>(*copy);
  // The copy owns no Lua function of the original and hears nothing yet.
  helper._onTransitionChanged = nullptr;
  helper._onPageChanged = nullptr;
  helper.pageChangedAction_ = nullptr;
  helper.changeStartAction_ = nullptr;
  helper.changeEndAction_ = nullptr;
  helper.subscribed_ = nullptr;
  return copy;
}

}  // namespace Game
