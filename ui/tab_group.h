// A tab bar: TabGroup keeps at most one of its TabButtons selected, shows the
// selected one as not clickable and tells the scripts the chosen index;
// SwapTabButton also shows its normal or its selected look.
//
//   local tabs = go:GetComponent("TabGroup")
//   tabs:OnChanged(function(index) ... end)   -- -1 when the selection is cleared
//   tabs:Select(0)
//   local first = tabs:GetButton(0):GetButton()
//
// The group, its buttons and their looks are set in the template. The
// scripts' function is called through LuaFunctionHelper (errors logged) and
// released through LuaFunctionHelper::Dispose when replaced or destroyed.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/controls.h"
#include "lua/lua_ref.h"

namespace ZuFramework::UIKit {

class TabButton;

class TabGroup : public engine::Component {
 public:
  // The tabs in index order; an empty slot is allowed.
  std::vector<engine::Handle<TabButton>> _buttons;
  lua::LuaFunctionPtr _onChanged;

  // -1 for none.
  int selectedIndex() const { return selectedIndex_; }
  int buttonCount() const { return static_cast<int>(_buttons.size()); }

  // An index outside the tabs clears the selection; the selected index again
  // changes nothing and calls nothing.
  void Select(int index);
  void OnChanged(lua::LuaFunctionPtr func);
  // Null below 0, at or past buttonCount, or in an empty slot.
  TabButton* GetButton(int index) const;

  void Awake() override;
  void OnDestroy() override;
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  int selectedIndex_ = -1;
};

class TabButton : public engine::Component {
 public:
  engine::Handle<ui::Button> _button;
  engine::Handle<TabGroup> _tabGroup;
  int _index = 0;
  bool _isSelected = false;

  // Stores both and listens to its button's clicks.
  virtual void Initialize(TabGroup* tabGroup, int index);
  // A change of the selection makes the button not interactable while selected.
  virtual void OnSelected(bool value);
  // Selects its own index in its group.
  virtual void OnClick();
  virtual ui::Button* GetButton() const { return _button.Get(); }

  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 protected:
  // Stores the value and sets the interactable flag; whether it changed.
  bool Change(bool value);
};

class SwapTabButton : public TabButton {
 public:
  engine::Handle<engine::GameObject> _normalTarget;
  engine::Handle<engine::GameObject> _selectedTarget;

  void OnSelected(bool value) override;
  // Shows the selected look while selected, else the normal one; hides the other.
  void SetTargetActive();

  void Awake() override { SetTargetActive(); }
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework::UIKit
