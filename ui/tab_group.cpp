/*
 * Runs a tab bar in which at most one tab is selected. Awake gives each button its group and
 * index; from then on a click goes from the button to the group's Select, which stores the index,
 * tells the buttons their new state and then calls the scripts' function. A button does not select
 * itself, so a click and a script's Select take the same path.
 */
#include "ui/tab_group.h"

#include "engine/game_object.h"
#include "script/lua_function_helper.h"

namespace ZuFramework::UIKit {

void TabGroup::Awake() {
  for (int i = 0; i < buttonCount(); ++i) {
    if (TabButton* button = _buttons[static_cast<std::size_t>(i)].Get()) button->Initialize(this, i);
  }
  selectedIndex_ = -1;
}

void TabGroup::OnDestroy() {
  LuaFunctionHelper::Dispose(_onChanged);
  _onChanged = nullptr;
}

void TabGroup::Select(int index) {
  int n = buttonCount();
  // With three tabs, 3 and -5 both become -1: no button matches, so all are deselected and the
  // scripts get -1.
  if (index < 0 || index >= n) index = -1;
  if (index == selectedIndex_) return;
  selectedIndex_ = index;
  for (int i = 0; i < n; ++i) {
    if (TabButton* button = _buttons[static_cast<std::size_t>(i)].Get()) button->OnSelected(i == index);
  }
  LuaFunctionHelper::Call(_onChanged, index);
}

void TabGroup::OnChanged(lua::LuaFunctionPtr func) {
  // Setting the same function again must not dispose it, as it stays in use.
  if (_onChanged != func) LuaFunctionHelper::Dispose(_onChanged);
  _onChanged = std::move(func);
}

TabButton* TabGroup::GetButton(int index) const {
  if (index < 0 || index >= buttonCount()) return nullptr;
  return _buttons[static_cast<std::size_t>(index)].Get();
}

void TabGroup::RemapReferences(const engine::CloneMap& map) {
  for (auto& button : _buttons) button = map.Map(button);
}

std::unique_ptr<engine::Component> TabGroup::Clone() const {
  auto copy = CloneOf(*this);
  // With a shared function, destroying the copy would dispose the one the original still calls.
  static_cast<TabGroup&>(*copy)._onChanged = nullptr;  // the scripts' function stays the original's
  return copy;
}

void TabButton::Initialize(TabGroup* tabGroup, int index) {
  _tabGroup = tabGroup;
  _index = index;
  ui::Button* button = _button.Get();
  if (button == nullptr) return;
  // The listener holds a handle, not a raw pointer, so a click after this tab is destroyed does
  // nothing.
  engine::Handle<TabButton> self(this);
  button->onClick()->AddListener(ui::MakeAction([self] {
    if (TabButton* tab = self.Get()) tab->OnClick();
  }));
}

bool TabButton::Change(bool value) {
  if (value == _isSelected) return false;
  _isSelected = value;
  if (ui::Button* button = _button.Get()) button->SetInteractable(!value);
  return true;
}

void TabButton::OnSelected(bool value) {
  Change(value);
}

void TabButton::OnClick() {
  if (TabGroup* group = _tabGroup.Get()) group->Select(_index);
}

void TabButton::RemapReferences(const engine::CloneMap& map) {
  _button = map.Map(_button);
  _tabGroup = map.Map(_tabGroup);
}

void SwapTabButton::OnSelected(bool value) {
  // Looks are switched only on a change; Awake has already shown the first one.
  if (Change(value)) SetTargetActive();
}

void SwapTabButton::SetTargetActive() {
  if (engine::GameObject* normal = _normalTarget.Get()) normal->SetActive(!_isSelected);
  if (engine::GameObject* selected = _selectedTarget.Get()) selected->SetActive(_isSelected);
}

void SwapTabButton::RemapReferences(const engine::CloneMap& map) {
  TabButton::RemapReferences(map);
  _normalTarget = map.Map(_normalTarget);
  _selectedTarget = map.Map(_selectedTarget);
}

}  // namespace ZuFramework::UIKit
