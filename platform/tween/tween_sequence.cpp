/*
 * Runs child tweens and callbacks along one shared time line. Placing fills the item list and
 * grows the duration until the motion begins; Begin then measures the slots again and sorts them.
 * After that, each move of the base class reaches Apply, which turns loop and eased fraction into
 * a line position, and RunTo and RunLine carry the line there, seeking children and firing the
 * callbacks passed. The loop, position and fresh flag remember where the last run stopped.
 */
#include "tween/tween_sequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/console.h"
#include "tween/registry.h"

namespace tween {

namespace {
constexpr double kEps = 1e-9;

void Refuse(const char* operation, const std::string& why) {
  engine::Console::Warning(std::string("Sequence ") + operation + ": " + why + "; nothing placed");
}
}  // namespace

TweenSequence::TweenSequence(Key) : TweenBase(0, Ease::Linear) {}

// ---- Placing

bool TweenSequence::Placeable(const char* operation) const {
  if (killed()) return false;
  if (started()) {
    Refuse(operation, "the sequence has begun");
    return false;
  }
  return true;
}

bool TweenSequence::Accepts(const TweenBase& tween, const char* operation) const {
  if (!tween.IsActive()) {
    Refuse(operation, "the tween was killed");
    return false;
  }
  if (tween.parent() != nullptr) {
    Refuse(operation, "the tween is in a sequence already");
    return false;
  }
  // Covers this sequence and every ancestor; a cycle would make the recursive refresh and kill
  // walks endless.
  for (const TweenBase* s = this; s != nullptr; s = s->parent()) {
    if (s == &tween) {
      Refuse(operation, "a sequence cannot hold itself");
      return false;
    }
  }
  return true;
}

void TweenSequence::Place(double at, TweenPtr tween) {
  detail::Registry::Dispatch dispatch;  // the rewind below may fail and kill the tween
  TweenBase& t = *tween;
  // Must come before the parent is set, while the tween still counts as standalone. It stays
  // started, so start values already read are kept.
  if (t.started_) t.SeekStart();  // it ran on its own: its own time starts again here
  if (!t.IsActive()) return;
  items_.push_back(Item{at, 0, std::move(tween), nullptr});
  t.parent_ = this;
  // Needs the parent set first: with delay 0.5, duration 1 and endless loops, the length is then
  // 0.5 + 1 = 1.5.
  items_.back().length = t.SlotLength();  // an endless count runs once in a slot
  duration_ = std::max(duration_, at + items_.back().length);
  detail::Registry::Get().Detach(t);
}

TweenSequence& TweenSequence::Append(TweenPtr tween) {
  if (!tween) ThrowNoTween("Append");
  if (Placeable("Append") && Accepts(*tween, "Append")) Place(duration_, std::move(tween));
  return *this;
}

TweenSequence& TweenSequence::Insert(float atPosition, TweenPtr tween) {
  if (!tween) ThrowNoTween("Insert");
  if (!Placeable("Insert") || !Accepts(*tween, "Insert")) return *this;
  // Written as a negation so that NaN is refused too.
  if (!(atPosition >= 0)) {
    Refuse("Insert", "the position " + std::to_string(atPosition) + " is not 0 or more");
    return *this;
  }
  Place(atPosition, std::move(tween));
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(Callback fn) {
  return InsertCallback(duration_, std::move(fn));
}

TweenSequence& TweenSequence::InsertCallback(float atPosition, Callback fn) {
  if (!Placeable("InsertCallback")) return *this;
  if (!(atPosition >= 0)) {
    Refuse("InsertCallback", "the position " + std::to_string(atPosition) + " is not 0 or more");
    return *this;
  }
  auto slot = fn ? std::make_unique<Callback>(std::move(fn)) : nullptr;
  items_.push_back(Item{atPosition, 0, nullptr, std::move(slot)});
  duration_ = std::max(duration_, static_cast<double>(atPosition));
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float interval) {
  if (!Placeable("AppendInterval")) return *this;
  if (!(interval >= 0)) {
    Refuse("AppendInterval", "the interval " + std::to_string(interval) + " is not 0 or more");
    return *this;
  }
  duration_ += interval;
  return *this;
}

// ---- Running

void TweenSequence::RefreshSlots() {
  for (auto& item : items_) {
    if (!item.tween) continue;
    // Inner sequences go first, since their duration feeds the length read next. Settings changed
    // after placing count here, but starts do not move and the duration never shrinks.
    if (auto* inner = dynamic_cast<TweenSequence*>(item.tween.get())) inner->RefreshSlots();
    item.length = item.tween->SlotLength();
    duration_ = std::max(duration_, item.start + item.length);
  }
}

void TweenSequence::Begin() {
  RefreshSlots();
  // Stable, so items with equal starts keep the order they were placed in.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return a.start < b.start; });
  lineLoop_ = 0;
  line_ = 0;
  lineFresh_ = true;
}

double TweenSequence::LoopEnd(int loop) const {
  return loopType() == LoopType::Yoyo && loop % 2 == 1 ? 0 : duration_;
}

void TweenSequence::Apply(int loop, double fraction, Mode mode) {
  const bool backwards = loopType() == LoopType::Yoyo && loop % 2 == 1;
  // In a Yoyo loop 1 of duration 4, fraction 0.25 under Linear becomes 0.75, so the line is at 3.
  RunTo(loop, duration_ * Eased(backwards ? 1 - fraction : fraction), mode);
}

void TweenSequence::RunTo(int loop, double line, Mode mode) {
  if (loop < lineLoop_) {
    // Moved back across loops (a rewind, or a parent going back): a jump.
    lineLoop_ = loop;
    RunLine(line, kSilent);
    return;
  }
  // A long step still passes everything between: with duration 2, going from 1.5 in loop 0 to 0.5
  // in loop 1 runs to 2, jumps to 0, then runs to 0.5.
  while (lineLoop_ < loop && !killed()) {
    // Finish the loop the line is in, then start the next one: a Yoyo turns
    // where it is; the others jump back to the start, silently, and fire the
    // callbacks at the start again.
    RunLine(LoopEnd(lineLoop_), mode);
    if (killed()) return;
    ++lineLoop_;
    if (loopType() != LoopType::Yoyo) {
      RunLine(0, kSilent);
      lineFresh_ = true;
    }
  }
  if (!killed()) RunLine(line, mode);
}

void TweenSequence::RunLine(double to, Mode mode) {
  const double from = line_;
  const bool fresh = lineFresh_;
  // Stored before any callback runs, so one that rewinds the sequence is not overwritten
  // afterwards.
  line_ = to;
  lineFresh_ = false;
  const bool forward = to >= from;
  const std::size_t n = items_.size();
  for (std::size_t k = 0; k < n && !killed(); ++k) {
    // Going back visits later items first, so where two tweens write the same value, the earlier
    // one has the last word.
    Item& item = items_[forward ? k : n - 1 - k];
    if (item.tween) {
      // Capped at the slot length, so a finished child gets the same time again and skips the
      // work.
      item.tween->SeekAsChild(std::min(to - item.start, item.length), mode);
      continue;
    }
    if (!mode.callbacks) continue;
    const double at = item.start;
    // The starting point is excluded because the previous run fired it: 1 to 2 fires callbacks at
    // 1.5 and 2, not at 1. A fresh line includes it.
    const bool passed =
        forward ? at <= to + kEps && (fresh || at > from + kEps) : at >= to - kEps && at < from - kEps;
    if (passed) Fire(item.callback);
  }
}

void TweenSequence::OnSeekStart() {
  lineLoop_ = 0;
  line_ = 0;
  // The silent seek to 0 cleared this flag; set again, it lets callbacks at 0 fire on the next
  // run.
  lineFresh_ = true;
}

void TweenSequence::KillChildren() {
  for (auto& item : items_) {
    // Kill would do nothing on a tween that has a parent.
    if (item.tween) item.tween->KillNow();
  }
}

void TweenSequence::Drop() {
  for (auto& item : items_) {
    if (item.tween) {
      // Marks the child dead without firing OnKill, for callers still holding it.
      item.tween->killed_ = true;
      item.tween->Drop();
    }
  }
  items_.clear();
  TweenBase::Drop();
}

}  // namespace tween
