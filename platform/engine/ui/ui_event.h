// The UI controls' events and the actions attached to them. An action is a
// callback with an identity, so that exactly the action that was added can be
// taken off again (a std::function cannot be compared).
//
//   auto onClick = ui::MakeAction([] { Play(); });
//   button->onClick()->AddListener(onClick);
//   button->onClick()->RemoveListener(onClick);      // that action, and no other
//   slider->onValueChanged()->AddListener([](float v) { Show(v); });   // an action made for it
//
// Listeners run in the order they were added. One removed while the event
// runs is not called later in that run; one added while it runs is first
// called by the next run. An exception from a listener goes on to whoever
// invoked the event, and the later listeners do not run. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

template <class... Args>
class UIAction {
 public:
  explicit UIAction(std::function<void(Args...)> call) : call_(std::move(call)) {}
  // Does nothing when made from an empty function.
  void Invoke(Args... args) const {
    if (call_) call_(args...);
  }

 private:
  std::function<void(Args...)> call_;
};

template <class... Args>
using UIActionPtr = std::shared_ptr<UIAction<Args...>>;

template <class... Args>
UIActionPtr<Args...> MakeAction(std::function<void(Args...)> call) {
  return std::make_shared<UIAction<Args...>>(std::move(call));
}
template <class F>
auto MakeAction(F call) {
  return MakeAction(std::function(std::move(call)));
}

template <class... Args>
class UIEvent {
 public:
  using Action = UIActionPtr<Args...>;

  UIEvent() = default;
  // A copy has the same actions in entries of its own.
  UIEvent(const UIEvent& other) {
    for (const auto& e : *other.entries_) {
      if (!e->removed) entries_->push_back(std::make_shared<Entry>(Entry{e->action, false}));
    }
  }
  UIEvent& operator=(const UIEvent&) = delete;

  // A null action is ignored. The same action may be added more than once.
  void AddListener(Action action) {
    if (!action) return;
    auto next = std::make_shared<Entries>(*entries_);
    next->push_back(std::make_shared<Entry>(Entry{std::move(action), false}));
    entries_ = std::move(next);
  }
  // Wraps the function in a new action and adds it; the action is what
  // RemoveListener takes.
  Action AddListener(std::function<void(Args...)> call) {
    Action action = std::make_shared<UIAction<Args...>>(std::move(call));
    AddListener(action);
    return action;
  }
  // Takes every entry of this action off; other actions stay.
  void RemoveListener(const Action& action) {
    if (!action) return;
    auto next = std::make_shared<Entries>();
    for (const auto& e : *entries_) {
      if (e->action == action) {
        e->removed = true;
      } else {
        next->push_back(e);
      }
    }
    entries_ = std::move(next);
  }
  void RemoveAllListeners() {
    for (const auto& e : *entries_) e->removed = true;
    entries_ = std::make_shared<Entries>();
  }
  std::size_t GetListenerCount() const { return entries_->size(); }
  bool HasListener(const Action& action) const {
    return std::any_of(entries_->begin(), entries_->end(),
                       [&](const auto& e) { return e->action == action; });
  }

  void Invoke(Args... args) const {
    std::shared_ptr<const Entries> snapshot = entries_;
    for (const auto& e : *snapshot) {
      if (!e->removed) e->action->Invoke(args...);
    }
  }

 private:
  struct Entry {
    Action action;
    bool removed;
  };
  using Entries = std::vector<std::shared_ptr<Entry>>;
  std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();  // copied on write
};

// The events of the controls. Each control holds its event through a
// shared_ptr: a script or a hook that keeps the event after the control is
// destroyed still holds a live (if silent) event.
template <class... Args>
using UIEventPtr = std::shared_ptr<UIEvent<Args...>>;

}  // namespace ui
