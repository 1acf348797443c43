// The page-snapping scroll view: beside a horizontal ScrollRect, the
// children of its content are pages laid one viewport width apart; after a
// drag, or when asked, the content moves on an eased motion of its own and
// settles with one page in the viewport.
//
//   auto* snap = scrollView->AddComponent<ui::ScrollSnap>();   // its object holds the ScrollRect
//   snap->AddChild(page, false);                                // re-reads, lays out, shows the current page
//   snap->onSelectionChangeEnd()->AddListener(ui::MakeAction([](int page) { ... }));
//   snap->GoToScreen(2);                                        // start, page changed, then end on arrival
//
// docs/ui-engine.md "Page-snapping scroll view" gives the layout and the order
// of the events. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/drag_handlers.h"
#include "engine/ui/ui_event.h"
#include "engine/vector.h"

namespace ui {

class RectTransform;
class ScrollRect;

class ScrollSnap : public engine::Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  // The scroll view on its own object, and its content: the page container.
  ScrollRect* scrollRect() const;
  RectTransform* content() const;
  // The pages as last read from the container (destroyed ones left out).
  std::vector<engine::GameObject*> ChildObjects() const;
  int pageCount() const { return static_cast<int>(ChildObjects().size()); }

  // Optional: when set, only the pages whose rectangles meet its rectangle
  // are active.
  RectTransform* maskArea() const { return maskArea_.Get(); }
  void SetMaskArea(RectTransform* area) { maskArea_ = area; }
  // Seconds of scaled game time a move to a page takes (0.25 by default;
  // zero or less arrives at the next frame). Not finite is std::invalid_argument.
  float moveDuration() const { return moveDuration_; }
  void SetMoveDuration(float seconds);

  // ---- Pages
  // Parents the object to the container (worldPositionStays as SetParent
  // takes it), then re-reads, lays out, updates the visible pages and places
  // the container. Null is std::invalid_argument.
  void AddChild(engine::GameObject* page, bool worldPositionStays);
  // Takes the page at the index out of the container (to the scene's root,
  // keeping its world pose) and re-lays the others; null for an index that
  // is not a page.
  engine::GameObject* RemoveChild(int index);
  // The pages from the container's children, in order; the current page
  // kept inside them.
  void UpdateChildObjects();
  // Lays the pages out: each centred in its slot, slot i starting at i view
  // widths from the container's left edge; the container as wide as the slots.
  void DistributePages();
  // With a mask area: every page active only while it meets the area.
  void UpdateVisible();
  // Places the container so that the current page shows (no motion).
  void SetScrollContainerPosition();

  // ---- Moving
  void NextScreen();
  void PreviousScreen();
  // The eased move to a page, also to the current one; a page outside the
  // pages is ignored.
  void GoToScreen(int page);
  // The page nearest to a content local position, inside the pages (0 with none).
  int GetPageForPosition(engine::Vector3 position) const;
  // Writes the content's local x that shows the page into position (y and z kept).
  void GetPositionForPage(int page, engine::Vector3& position) const;
  int currentPage() const { return currentPage_; }
  // Sets the page without a motion or an event.
  void SetCurrentPage(int page) { currentPage_ = page; }
  // Resting on a page (no drag, no motion).
  bool isSettled() const { return settled_; }
  // A move (a drag or a motion) has started and not yet settled.
  bool isPageMoveStarted() const { return moveStarted_; }

  // ---- Events: the current page changed; a move started; a move settled on the page.
  const UIEventPtr<int>& onSelectionPageChanged() const { return onPageChanged_; }
  const UIEventPtr<>& onSelectionChangeStart() const { return onChangeStart_; }
  const UIEventPtr<int>& onSelectionChangeEnd() const { return onChangeEnd_; }

  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void Awake() override;
  // Reads and lays out the pages it was given in the scene.
  void Start() override;
  void Update() override;
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  // One view width expressed along the content parent's x (0 without a view).
  float PageStep() const;
  void StartMove();
  void Settle();

  engine::Handle<RectTransform> maskArea_;
  float moveDuration_ = 0.25f;
  std::vector<engine::Handle<engine::GameObject>> pages_;
  int currentPage_ = 0;
  bool settled_ = true, moveStarted_ = false, moving_ = false;
  engine::Vector3 moveFrom_, moveTo_;
  double moveTime_ = 0;
  UIEventPtr<int> onPageChanged_ = std::make_shared<UIEvent<int>>();
  UIEventPtr<> onChangeStart_ = std::make_shared<UIEvent<>>();
  UIEventPtr<int> onChangeEnd_ = std::make_shared<UIEvent<int>>();
};

}  // namespace ui
