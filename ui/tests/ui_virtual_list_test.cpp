// The recycling virtual list through real LuaJIT, on the virtual clock at 60
// frames per second: a scroll view of a 400 x 600 viewport whose content
// carries a vertical (or horizontal) layout group and a size fitter, two item
// templates of 50 and 120 along the axis (4 of spacing each). A seeded random
// run keeps the spacers in step with the recorded sizes; the smaller cases
// cover filling, far jumps, the reversed start, the forced update, the
// request interval, the scroll precision, the registration checks, Lua
// errors, size changes and what the list releases when it goes.
#include "ui/virtual_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "kit_fixture.h"

namespace ZuFramework::UIKit {
namespace {

using engine::GameObject;
using ui::RectTransform;

// Drives the list from both sides: Lua callbacks size the items and count requests, releases and
// destructions, while C++ scrolls, ticks and reads the spacers, the live indices and the recorded
// sizes. A test calls Build, then registers the callbacks, then calls Rebuild; the items usually
// appear in a check during a following Tick. The Lua globals set by Build are the shared record
// that the tests reset and query between steps. A recorded size includes this spacing, so a
// template of 50 is recorded as 54 and one of 120 as 124.
constexpr float kSpacing = 4;

// Holds the scroll view, the list and the helpers that hide the axis, so that one test body can
// run vertically or horizontally. The pointers belong to the current scene and are replaced by the
// next Build.
class VirtualListTest : public testing::KitTest {
 protected:
  // The scroll view at (100, 100); templates "small" (50) and "big" (120)
  // along the axis, inactive under the scroll view.
  void Build(bool vertical, int templates = 2) {
    // Kept for ScrollTo and the random run, which have to pick the matching axis later.
    vertical_ = vertical;
    scroll = scene->Element("scroll", {100, 100, 400, 600});
    scrollRect = scroll->AddComponent<ui::ScrollRect>();
    GameObject* view = scene->Element("viewport", {0, 0, 400, 600}, scroll);
    GameObject* contentObject = GameObject::Create("content");
    contentObject->transform()->SetParent(view->transform(), false);
    content = RectTransform::GetOrAdd(contentObject);
    // The anchors stretch the content across the viewport and pin it to the start along the scroll
    // axis: the top edge, or the left one. With the pivot at the upper left, the content grows
    // towards the end and an anchored position of 0 is the start.
    content->SetAnchorMin(vertical ? engine::Vector2{0, 1} : engine::Vector2{0, 0});
    content->SetAnchorMax(vertical ? engine::Vector2{1, 1} : engine::Vector2{0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    ui::HorizontalOrVerticalLayoutGroup* group = nullptr;
    if (vertical) {
      group = contentObject->AddComponent<ui::VerticalLayoutGroup>();
      // The order is left, right, top, bottom. On either axis 20 lies before the first item and 30
      // after the last, the two numbers that the offset calculations in the tests rely on.
      group->SetPadding({10, 10, 20, 30});
      // With expansion on, the group would hand spare room to its children, and their sizes would
      // no longer match the recorded ones.
      group->SetChildForceExpandHeight(false);
    } else {
      group = contentObject->AddComponent<ui::HorizontalLayoutGroup>();
      group->SetPadding({20, 30, 10, 10});
      group->SetChildForceExpandWidth(false);
    }
    group->SetSpacing(kSpacing);
    // Makes the content as long as its children, spacers included, so the scroll range follows the
    // list's sizes.
    auto* fitter = contentObject->AddComponent<ui::ContentSizeFitter>();
    (vertical ? fitter->SetVerticalFit(ui::ContentSizeFitter::FitMode::PreferredSize)
              : fitter->SetHorizontalFit(ui::ContentSizeFitter::FitMode::PreferredSize));
    scrollRect->SetContent(content);
    scrollRect->SetViewport(RectTransform::Of(view));
    scrollRect->SetHorizontal(!vertical);
    scrollRect->SetVertical(vertical);
    std::vector<GameObject*> prefabs;
    for (float size : {50.0f, 120.0f}) {
      // Stops after the requested number, so one template means the small one alone.
      if (static_cast<int>(prefabs.size()) == templates) break;
      GameObject* t = scene->ImageAt(size == 50 ? "small" : "big", {0, 0, size, size}, scroll)->gameObject();
      t->SetActive(false);
      prefabs.push_back(t);
    }
    list = scroll->AddComponent<VirtualList>();
    list->SetItemPrefabs(prefabs);
    Expose("list", list);
    // Setting every counter here gives a second Build in the same Lua state a fresh start.
    // onRequest counts and sizes the item before it raises its planned error, so a failed request
    // is counted too; onInit likewise counts the object, but hands out no table when it fails.
    // prefabOf gives indices 0, 3, 6 and so on the big template, the rest the small one.
    ASSERT_EQ(Run(std::string("vertical = ") + (vertical ? "true" : "false") + R"(
      created, requested, released, destroyed = 0, 0, 0, 0
      order = {}            -- indices in the order they were requested
      targets = {}          -- id -> table handed out
      destroyedIds = {}
      heights = {}          -- index -> size that overrides the template's
      failRequestAt, failInitAt = -1, -1
      function onInit(item)
        created = created + 1
        if created == failInitAt then error("init " .. created) end
        local t = { id = created }
        targets[created] = t
        return t
      end
      function onRequest(item)
        requested = requested + 1
        order[#order + 1] = item.index
        local base = item.prefabIndex == 0 and 50 or 120
        local h = heights[item.index] or base
        local rt = item.rectTransform
        if vertical then rt.sizeDelta = { x = rt.sizeDelta.x, y = h } else rt.sizeDelta = { x = h, y = rt.sizeDelta.y } end
        if item.index == failRequestAt then error("request " .. item.index) end
      end
      function onRelease(item) released = released + 1 end
      function onDestroy(item)
        destroyed = destroyed + 1
        if item.luaTarget then destroyedIds[#destroyedIds + 1] = item.luaTarget.id end
      end
      function prefabOf(index) return index % 3 == 0 and 1 or 0 end
    )"),
              "");
  }
  // Separate from Build, because some tests register the callbacks one at a time or replace one of
  // them.
  void RegisterAll() {
    ASSERT_EQ(Run(R"(
      list:RegOnInitializeItem(onInit)
      list:RegOnRequestItem(onRequest)
      list:RegOnReleaseItem(onRelease)
      list:RegOnDestroyItem(onDestroy)
      list:RegGetItemPrefabIndex(prefabOf)
    )"),
              "");
  }
  int LuaInt(const std::string& expression) { return std::stoi(Eval(expression)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // 0 the start of the list, 1 its end, as the list reads it.
  void ScrollTo(float value) {
    if (vertical_) {
      // The vertical position runs from 1 at the top to 0 at the bottom, against the list's
      // direction, so it is turned round; the horizontal one already starts at 0.
      scrollRect->SetVerticalNormalizedPosition(1 - value);
    } else {
      scrollRect->SetHorizontalNormalizedPosition(value);
    }
  }
  float Sum(int from, int to) const {
    const auto& sizes = list->itemSizes();
    // Covers from up to but not including to. The float start value keeps the sum in float; an
    // integer one would cut every partial sum.
    return std::accumulate(sizes.begin() + from, sizes.begin() + to, 0.0f);
  }
  // The spacers stand for exactly the recorded sizes around the live range.
  void ExpectInvariant(const std::string& where) {
    std::vector<int> live = list->liveIndices();
    int n = static_cast<int>(list->itemSizes().size());
    ASSERT_EQ(n, list->itemCount()) << where;
    // Checked before the return below, since the total has to hold with nothing live as well. The
    // tests use whole-number sizes, whose sums a float holds exactly, so no tolerance is needed.
    EXPECT_EQ(list->frontSize() + list->innerListSize() + list->behindSize(), Sum(0, n)) << where;
    if (live.empty()) return;
    // Live items form one unbroken run. With items 3 to 7 live, the front spacer stands for 0 to
    // 2, the inner size for 3 to 7, and what remains of the total for 8 onwards.
    for (std::size_t i = 1; i < live.size(); ++i) ASSERT_EQ(live[i], live[i - 1] + 1) << where;
    EXPECT_EQ(list->frontSize(), Sum(0, live.front())) << where;
    EXPECT_EQ(list->innerListSize(), Sum(live.front(), live.back() + 1)) << where;
  }
  // Errors the list's logger wrote, in order.
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    // The tag is 13 characters long; skipping 14 also drops the space after it and leaves the bare
    // message.
    for (const auto& line : capture->lines())
      if (line.level == ZuLogLevel::ERROR && line.text.find("[VirtualList]") != std::string::npos)
        out.push_back(line.text.substr(line.text.find("[VirtualList]") + 14));
    return out;
  }

  bool vertical_ = true;
  GameObject* scroll = nullptr;
  ui::ScrollRect* scrollRect = nullptr;
  RectTransform* content = nullptr;
  VirtualList* list = nullptr;
};

class VirtualListRandomRun : public VirtualListTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VirtualListRandomRun, SpacersStayInStepWithTheRecordedSizes) {
  Build(GetParam());
  RegisterAll();
  ASSERT_EQ(Run("list:Rebuild(1000)"), "");
  Frames(2);
  // A fixed seed makes a failing step number reproducible.
  engine::RandomSource random(20261227);
  for (int step = 0; step < 2000; ++step) {
    std::string what = "step " + std::to_string(step);
    // Kinds 0 to 8 scroll a little, 9 to 11 jump anywhere, 12 to 14 report a finished size change,
    // 15 and 16 change a size under a watch, 17 and 18 add items, and 19 rebuilds. A size change
    // with nothing live falls through to adding items.
    int kind = random.RangeInt(0, 19);
    std::vector<int> live = list->liveIndices();
    if (kind < 12) {  // scrolls: mostly small steps, some jumps
      float now = vertical_ ? 1 - scrollRect->verticalNormalizedPosition()
                            : scrollRect->horizontalNormalizedPosition();
      ScrollTo(kind < 9 ? std::clamp(now + random.Range(-0.01f, 0.01f), 0.0f, 1.0f)
                        : random.Range(0.0f, 1.0f));
    } else if (kind < 17 && !live.empty()) {  // a live item changes size
      int index = live[static_cast<std::size_t>(random.RangeInt(0, static_cast<int>(live.size()) - 1))];
      int size = random.RangeInt(20, 200);
      // Stored in Lua too, so that an item that is recycled and requested again comes back with
      // the same size.
      ASSERT_EQ(Run("heights[" + std::to_string(index) + "] = " + std::to_string(size)), "");
      if (kind < 15) {
        // Re-measured once: the callback of a new request applies the height.
        for (VirtualListItem* item : list->GetRequestedItems()) {
          if (item->index != index) continue;
          engine::Vector2 d = item->rectTransform()->sizeDelta();
          (vertical_ ? d.y : d.x) = static_cast<float>(size);
          item->rectTransform()->SetSizeDelta(d);
        }
        ASSERT_EQ(Run("list:NotifyItemSizeChanged(" + std::to_string(index) + ")"), "");
      } else {
        ASSERT_EQ(Run("list:NotifyItemSizeChanging(" + std::to_string(index) + ", true)"), "");
        for (VirtualListItem* item : list->GetRequestedItems()) {
          if (item->index != index) continue;
          engine::Vector2 d = item->rectTransform()->sizeDelta();
          (vertical_ ? d.y : d.x) = static_cast<float>(size);
          item->rectTransform()->SetSizeDelta(d);
        }
        // A watched index is measured in the course of a frame, so the tick has to come between
        // the new size and the end of the watch.
        Tick();
        ASSERT_EQ(Run("list:NotifyItemSizeChanging(" + std::to_string(index) + ", false)"), "");
      }
    } else if (kind < 19) {
      ASSERT_EQ(Run("list:AddItems(" + std::to_string(random.RangeInt(0, 3)) + ")"), "");
    } else {
      // Clearing the overrides lets the items return to their template sizes along with the
      // rebuilt list.
      ASSERT_EQ(Run("heights = {}; list:Rebuild(1000)"), "");
    }
    Frames(random.RangeInt(1, 3));
    ExpectInvariant(what);
    ASSERT_FALSE(list->error()) << what;
    // A fatal assertion inside ExpectInvariant leaves that helper alone, so the loop has to stop
    // itself; otherwise one broken step would be reported again by those after it.
    if (HasFailure()) return;
  }
  // Bounded: the live objects cover the viewport and its margins.
  EXPECT_LT(list->liveIndices().size(), 60u);
  // Counts objects over the whole run, rebuilds included, so the low bound shows that released
  // objects are used again.
  EXPECT_LT(LuaInt("created"), 120);
}

INSTANTIATE_TEST_SUITE_P(Axes, VirtualListRandomRun, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Vertical" : "Horizontal"; });

TEST_F(VirtualListTest, ContentThatFitsGetsOneItemPerCheckUntilAllAreLive) {
  Build(true);
  RegisterAll();
  ASSERT_EQ(Run("list:Rebuild(2)"), "");
  Tick();
  EXPECT_EQ(list->liveIndices(), (std::vector<int>{0, 1}));  // the first check fills at once
  // Items 0 to 4 take 124, 54, 54, 124 and 54, together 410, or 460 with the padding. That fits
  // into 600, so the whole list can be live at once.
  ASSERT_EQ(Run("list:AddItems(3)"), "");
  for (std::size_t live = 3; live <= 5; ++live) {
    Tick();
    EXPECT_EQ(list->liveIndices().size(), live);
  }
  // With no item outside the live range, both spacers stand for nothing.
  EXPECT_EQ(list->frontSize(), 0);
  EXPECT_EQ(list->behindSize(), 0);
  ExpectInvariant("filled");
  Frames(3);
  EXPECT_EQ(LuaInt("requested"), 5) << "nothing more once everything is live";
}

TEST_F(VirtualListTest, AFarJumpReleasesAllAndStartsAtTheItemUnderTheNewOffset) {
  Build(true);
  RegisterAll();
  ASSERT_EQ(Run("list:Rebuild(1000)"), "");
  Frames(2);
  std::vector<int> before = list->liveIndices();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.front(), 0);
  ScrollTo(0.4f);
  float value = 1 - scrollRect->verticalNormalizedPosition();
  // Where the item under the offset lies, from the recorded sizes as they stand.
  float total = Sum(0, 1000) + 20 + 30;
  float offset = (total - 600) * value;
  int expected = 0;
  // Finds the first item whose end is not before the offset. With sizes 124 and 54 and an offset
  // of 150, item 0 ends at 20 + 124 = 144, so the loop moves on; item 1 ends at 198, so the answer
  // is 1.
  for (float start = 0; 20 + start + list->itemSizes()[static_cast<std::size_t>(expected)] < offset;
       ++expected)
    start += list->itemSizes()[static_cast<std::size_t>(expected)];
  // Cleared so that order[1] is the first request after the jump and released counts that jump
  // alone.
  ASSERT_EQ(Run("order = {}; released = 0"), "");
  Tick();
  EXPECT_EQ(LuaInt("released"), static_cast<int>(before.size()));
  EXPECT_EQ(LuaInt("order[1]"), expected);
  ExpectInvariant("after the jump");
}

TEST_F(VirtualListTest, TheEndWithReverseRequestStartsFromTheLastItem) {
  struct Case {
    bool reverse;
    bool lastFirst;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.reverse);
    // Destroys the old scene before the new one is built; assigning directly would construct the
    // second while the first still exists.
    scene.reset();
    scene = std::make_unique<ui::testing::UiScene>(1000, 2000);
    Build(true);
    RegisterAll();
    list->allowReverseRequest = c.reverse;
    ASSERT_EQ(Run("list:Rebuild(100)"), "");
    Tick();  // the first check, at the start
    // With reverse requests on, the very first request after the Rebuild is the one examined, so
    // the order is left as it is. Without them the list starts at the front, and the examined
    // request is the first one after the jump.
    if (!c.reverse) {
      Tick();
      ScrollTo(1);
      ASSERT_EQ(Run("order = {}"), "");
      Tick();  // the far jump to the end
    }
    EXPECT_EQ(LuaInt("order[1]") == 99, c.lastFirst) << Eval("order[1]");
    // Scrolling once is not enough: as items are measured, the content changes length and its end
    // moves, so the position is set again before each frame.
    for (int frame = 0; frame < 30; ++frame) {
      ScrollTo(1);
      Tick();
    }
    EXPECT_EQ(list->liveIndices().back(), 99);
    ExpectInvariant("at the end");
  }
}

TEST_F(VirtualListTest, ForceUpdateListFillsTheViewportInOneCall) {
  Build(true);
  RegisterAll();
  // No frame runs between the Rebuild and the checks, so the items come from the forced call
  // itself. Requests equal to live items mean that none was asked for twice or dropped again.
  ASSERT_EQ(Run("list:Rebuild(1000); list:ForceUpdateList()"), "");
  EXPECT_TRUE(list->initialized());
  int live = static_cast<int>(list->liveIndices().size());
  // Covered: the viewport and two default items beyond its end.
  EXPECT_GE(list->innerListSize() + 20, 600 + 2 * list->itemDefaultSize());
  EXPECT_EQ(LuaInt("requested"), live);
  Frames(3);
  EXPECT_EQ(LuaInt("requested"), live) << "the first check had nothing more to add";
}

TEST_F(VirtualListTest, TheRequestIntervalThrottlesChecksToExactFrames) {
  struct Case {
    float interval;
    std::vector<int> addedAtFrames;
  };
  // 60 frames a second: 0.04 s lets every third frame check; 0 checks every
  // frame and fills in one check.
  const Case cases[] = {{0.04f, {6, 9, 12}}, {0.0f, {4, 4, 4}}};
  // Two frames make 0.033 s, short of 0.04, and three make 0.05. Checks therefore fall on frames
  // 3, 6, 9 and 12.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    scene.reset();
    scene = std::make_unique<ui::testing::UiScene>(1000, 2000);
    Build(true);
    RegisterAll();
    ASSERT_EQ(Run("list.requestInterval = " + std::to_string(c.interval) + "; list:Rebuild(2)"), "");
    std::vector<int> firstLive;
    for (int frame = 1; frame <= 3; ++frame) {
      Tick();
      if (!list->liveIndices().empty() && firstLive.empty()) firstLive.push_back(frame);
    }
    EXPECT_EQ(firstLive, (std::vector<int>{c.interval > 0 ? 3 : 1}));
    ASSERT_EQ(Run("list:AddItems(3)"), "");
    std::vector<int> added;
    // The frame numbers continue from the first loop, which keeps them in step with the interval.
    // Running on to 13 would reveal an addition after the expected last one.
    for (int frame = 4; frame <= 13; ++frame) {
      std::size_t before = list->liveIndices().size();
      Tick();
      // Records the frame once per new item, so three items gained in frame 4 give 4, 4, 4.
      for (std::size_t i = before; i < list->liveIndices().size(); ++i) added.push_back(frame);
    }
    EXPECT_EQ(added, c.addedAtFrames);
  }
}

TEST_F(VirtualListTest, TheScrollPrecisionFollowsTheLastRebuild) {
  Build(true);
  RegisterAll();
  struct Case {
    const char* call;
    int itemCount, precision;
  };
  // The calls build on one another. The precision is twice the item count but at least 1000: 400
  // items would give 800 and get 1000, while 600 give 1200. AddItems leaves it alone even at 1600
  // items, and a negative count adds nothing.
  const Case cases[] = {{"list:Rebuild(-5)", 0, 1000},
                        {"list:Rebuild(400)", 400, 1000},
                        {"list:Rebuild(600)", 600, 1200},
                        {"list:AddItems(1000)", 1600, 1200},
                        {"list:AddItems(-3)", 1600, 1200}};
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.call), "");
    EXPECT_EQ(LuaInt("list.itemCount"), c.itemCount) << c.call;
    EXPECT_EQ(list->scrollPrecision(), c.precision) << c.call;
  }
}

TEST_F(VirtualListTest, RegistrationIsCheckedInOrderAndNothingShowsUntilItPasses) {
  Build(true);
  ASSERT_EQ(Run("list:Rebuild(5)"), "");
  // These frames and the Rebuild before them leave a single error in the log, although the list
  // stays uninitialized throughout.
  Frames(2);
  ASSERT_EQ(Run("list:RegOnInitializeItem(onInit); list:InitializeManually()"), "");
  ASSERT_EQ(Run("list:RegOnRequestItem(onRequest); list:InitializeManually()"), "");
  ASSERT_EQ(Run("list:RegOnDestroyItem(onDestroy); list:InitializeManually()"), "");
  Frames(2);
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{"Must call RegOnInitializeItem.", "Must call RegOnRequestItem.",
                                      "Must call RegOnDestroyItem.", "Must call RegGetItemPrefabIndex."}));
  EXPECT_FALSE(list->initialized());
  EXPECT_EQ(content->transform()->children().size(), 0u) << "no spacers, no items";
  EXPECT_EQ(LuaInt("created"), 0);
  // Initialization now passes although no release callback was registered: that one is optional.
  ASSERT_EQ(Run("list:RegGetItemPrefabIndex(prefabOf); list:InitializeManually()"), "");
  EXPECT_TRUE(list->initialized());
  EXPECT_EQ(LuaInt("requested"), 0) << "InitializeManually requests nothing itself";
  Tick();
  EXPECT_EQ(LuaInt("requested"), 5);
  // Both an empty list and nil are refused once the list is initialized, and the two templates
  // stay in place.
  ASSERT_EQ(Run("list:SetItemPrefabs({}); list:SetItemPrefabs(nil)"), "");
  EXPECT_EQ(Errors().back(), "Call SetItemPrefabs is not allowed After Initialize.");
  EXPECT_EQ(list->GetItemPrefabs().size(), 2u);
}

TEST_F(VirtualListTest, OneTemplateIgnoresTheTemplateCallbackAndBadIndicesFallBackToTemplateZero) {
  Build(true, 1);
  // Refused before initialization as well, with a different message; the template set by Build
  // remains in use.
  ASSERT_EQ(Run("list:SetItemPrefabs(nil)"), "");
  EXPECT_EQ(Errors(), (std::vector<std::string>{"ItemPrefabs cannot be null."}));
  RegisterAll();  // the template callback among them, ignored
  EXPECT_EQ(list->_getItemPrefabIndex, nullptr);
  ASSERT_EQ(Run("list:Rebuild(4)"), "");
  Tick();
  EXPECT_EQ(Eval("#order"), "4");
  for (VirtualListItem* item : list->GetRequestedItems()) EXPECT_EQ(item->prefabIndex, 0);
  EXPECT_EQ(Errors().size(), 1u);

  scene.reset();
  scene = std::make_unique<ui::testing::UiScene>(1000, 2000);
  Build(true);
  RegisterAll();
  // Registering again replaces the earlier callback. Item 1 asks for template 7, which does not
  // exist, and item 0 for template 1.
  ASSERT_EQ(Run("list:RegGetItemPrefabIndex(function(i) return i == 1 and 7 or 1 end); list:Rebuild(2)"), "");
  Tick();
  std::vector<VirtualListItem*> items = list->GetRequestedItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->prefabIndex, 0);
  EXPECT_EQ(Errors().back(), "Template index 7 for item 1 is outside the 2 templates; template 0 is used.");
}

TEST_F(VirtualListTest, AFirstRequestOverAnInnerListLeftFromAFailedOneWarnsWithItsSize) {
  Build(true);
  RegisterAll();
  list->_itemPrefabs[1] = nullptr;  // the big template is gone: its items cannot be made
  ASSERT_EQ(Run("list:RegGetItemPrefabIndex(function(i) return 1 end); list:Rebuild(100)"), "");
  Tick();  // at the start: item 0's size stays in InnerList, no object
  EXPECT_TRUE(list->liveIndices().empty());
  // 54 is the small template's 50 plus the spacing: the big one could not be made, so its 124 was
  // not measured.
  EXPECT_EQ(list->innerListSize(), 54);
  // Leads to another first request, since nothing is live, and that request meets the 54 left over
  // from the failed one.
  ScrollTo(0.4f);
  Tick();
  std::vector<std::string> warnings;
  for (const auto& line : capture->lines())
    if (line.level == ZuLogLevel::WARN)
      warnings.push_back(line.text.substr(line.text.find("[VirtualList]") + 14));
  EXPECT_EQ(warnings, (std::vector<std::string>{"List is not empty: 54.0000"}));
  // The leftover size is not lost: the three parts still add up to the recorded total.
  EXPECT_EQ(list->frontSize() + list->innerListSize() + list->behindSize(), Sum(0, 100));
}

TEST_F(VirtualListTest, ALuaErrorEndingACheckFreezesTheListUntilRebuild) {
  Build(true);
  RegisterAll();
  ASSERT_EQ(Run("list:Rebuild(1000)"), "");
  Frames(2);
  int last = list->liveIndices().back();
  // Aims the error at the item just past the live range, so that the small scroll below triggers
  // it.
  ASSERT_EQ(Run("failRequestAt = " + std::to_string(last + 1)), "");
  ScrollTo(0.002f);  // a small scroll: the next item at the end is requested
  Tick();
  EXPECT_TRUE(list->error());
  int requested = LuaInt("requested");
  ScrollTo(0.01f);
  Frames(5);
  EXPECT_EQ(LuaInt("requested"), requested) << "frozen";
  // The planned failure is switched off first, or the rebuilt list could stop at the same item
  // again.
  ASSERT_EQ(Run("failRequestAt = -1; list:Rebuild(1000)"), "");
  EXPECT_FALSE(list->error());
  Tick();
  EXPECT_GT(LuaInt("requested"), requested);
  ExpectInvariant("after the rebuild");
}

TEST_F(VirtualListTest, AnInitializeErrorFollowedByAGoodRequestKeepsTheListRunning) {
  Build(true);
  RegisterAll();
  // Object 1 is the measuring copy; the list's third object fails to initialize.
  ASSERT_EQ(Run("failInitAt = 3; list:Rebuild(1000)"), "");
  Tick();
  // A failed initialization does not set the error flag, unlike a failed request; the item stays
  // in use without a Lua table.
  EXPECT_FALSE(list->error());
  EXPECT_GT(list->liveIndices().size(), 5u);
  int withoutTable = 0;
  for (VirtualListItem* item : list->GetRequestedItems()) withoutTable += item->luaTarget == nullptr ? 1 : 0;
  EXPECT_EQ(withoutTable, 1);
  ScrollTo(0.05f);
  Frames(3);
  ExpectInvariant("running");
}

TEST_F(VirtualListTest, SizeChangesGrowTheSpacerThatHoldsTheIndex) {
  Build(true);
  RegisterAll();
  ASSERT_EQ(Run("list:Rebuild(1000)"), "");
  Frames(2);
  // Moves away from both ends, so that the front and the behind spacer each hold items to change.
  ScrollTo(0.3f);
  Frames(30);
  std::vector<int> live = list->liveIndices();
  ASSERT_GT(live.size(), 4u);
  ASSERT_GT(live.front(), 0);
  float front = list->frontSize(), inner = list->innerListSize(), behind = list->behindSize();
  int before = live.front() - 1, after = live.back() + 1;
  // Passes sizes that already include the spacing, as itemSizes does. The item before the live
  // range adds its 10 to the front spacer, the one after it its 20 to the behind spacer, and an
  // unchanged size adds nothing.
  list->OnItemSizeChanged(before, list->itemSizes()[static_cast<std::size_t>(before)] + 10);
  list->OnItemSizeChanged(after, list->itemSizes()[static_cast<std::size_t>(after)] + 20);
  list->OnItemSizeChanged(live.front(),
                          list->itemSizes()[static_cast<std::size_t>(live.front())]);  // same size
  EXPECT_EQ(list->frontSize(), front + 10);
  EXPECT_EQ(list->behindSize(), behind + 20);
  EXPECT_EQ(list->innerListSize(), inner);
  EXPECT_EQ(list->previousValutInt(), VirtualList::Rebuilding);
  ExpectInvariant("after the changes");
  // Through the scripts: a watched index is re-measured after every frame
  // until the watch ends; an unwatched index is not removed by mistake.
  ASSERT_EQ(Run("list:NotifyItemSizeChanging(" + std::to_string(live[1]) + ", true);" +
                "list:NotifyItemSizeChanging(" + std::to_string(live[2]) + ", true);" +
                "list:NotifyItemSizeChanging(" + std::to_string(live[3]) + ", false)"),
            "");
  EXPECT_EQ(list->sizeChangingItems(), (std::vector<int>{live[1], live[2]}));
  ASSERT_EQ(Run("list:NotifyItemSizeChanging(" + std::to_string(live[1]) + ", false)"), "");
  EXPECT_EQ(list->sizeChangingItems(), (std::vector<int>{live[2]}));
  VirtualListItem* watched = nullptr;
  for (VirtualListItem* item : list->GetRequestedItems())
    if (item->index == live[2]) watched = item;
  ASSERT_NE(watched, nullptr);
  // Changes the rectangle without telling the list. The new size can reach the records only
  // through the watch, which measures it in the next frame.
  watched->rectTransform()->SetSizeDelta({watched->rectTransform()->sizeDelta().x, 77});
  Tick();
  EXPECT_EQ(list->itemSizes()[static_cast<std::size_t>(live[2])], 77 + kSpacing);
  ExpectInvariant("after the watch");
}

TEST_F(VirtualListTest, DestructionCallsBackForEveryObjectAndReleasesWhatTheListHeld) {
  Build(true);
  RegisterAll();
  ASSERT_EQ(Run("list:Rebuild(1000)"), "");
  Frames(2);
  ScrollTo(0.4f);
  Frames(3);  // some objects are queued now
  // Goes through a live item's parent and takes inactive children too, so the queued objects are
  // found along with the live ones. The count then matches created.
  std::vector<VirtualListItem*> all = list->GetRequestedItems()
                                          .front()
                                          ->transform()
                                          ->parent()
                                          ->gameObject()
                                          ->GetComponentsInChildren<VirtualListItem>(true);
  ASSERT_GT(list->queuedCount(), 0);
  ASSERT_EQ(static_cast<int>(all.size()), LuaInt("created"));
  // Shared pointers taken before the destruction, so that the tables and functions can still be
  // asked whether they were released.
  std::vector<lua::LuaTablePtr> targets;
  for (VirtualListItem* item : all) targets.push_back(item->luaTarget);
  std::vector<lua::LuaFunctionPtr> functions{list->_onInitializeItem, list->_onRequestItem,
                                             list->_onReleaseItem, list->_onDestroyItem,
                                             list->_getItemPrefabIndex};
  // One live object goes behind the list's back: it is skipped.
  engine::DestroyImmediate(list->GetRequestedItems()[1]->gameObject());
  int created = LuaInt("created");
  engine::DestroyImmediate(scroll);
  EXPECT_EQ(LuaInt("destroyed"), created - 1);
  // A set drops duplicates, so reaching created - 1 distinct ids proves that no object was
  // reported twice.
  std::set<std::string> ids;
  for (int i = 1; i <= created - 1; ++i) ids.insert(Eval("destroyedIds[" + std::to_string(i) + "]"));
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(created - 1)) << "each object once";
  for (const auto& f : functions) EXPECT_TRUE(f->IsReleased());
  ASSERT_EQ(targets.size(), static_cast<std::size_t>(created));
  // Covers the object destroyed directly as well: its table is released even though the destroy
  // callback skipped it.
  for (const auto& t : targets) EXPECT_TRUE(t != nullptr && t->IsReleased());
}

}  // namespace
}  // namespace ZuFramework::UIKit
