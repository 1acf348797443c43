// What the editor's panels show, as plain state: the session draws nothing,
// so a sprite is a name found in an atlas's name set, a dropdown is its
// options and value, and a parent keeps only the drawing order of its
// children. The command-line tool prints this state and drives it.
//
//   SpriteAtlas atlas{"props", {"seed", "tree"}};
//   std::optional<Sprite> icon = atlas.GetSprite("tree");   // none for a name the atlas lacks
//   Dropdown types;
//   types.AddOptions({"None", "Empty", "Item"});
//   types.SetValueWithoutNotify(2);
#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ZuFramework::Editor {

struct Sprite {
  std::string name;
  std::string atlas;  // the name of the atlas that holds it
};

// Stands in for a sprite atlas: the names of the sprites it holds.
struct SpriteAtlas {
  std::string name;
  std::set<std::string> sprites;

  std::optional<Sprite> GetSprite(const std::string& spriteName) const {
    if (!sprites.contains(spriteName)) return std::nullopt;
    return Sprite{spriteName, name};
  }
};

// A dropdown control. Its value always names an option (0 while it has
// none), as an engine's dropdown keeps it.
class Dropdown {
 public:
  const std::vector<std::string>& options() const { return options_; }
  int value() const { return value_; }

  void ClearOptions() {
    options_.clear();
    value_ = 0;
  }
  void AddOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
  }
  // Sets the value, clamped to the options. The panels' change actions are
  // separate calls, so nothing else happens here.
  void SetValueWithoutNotify(int value) {
    const int last = std::max(0, static_cast<int>(options_.size()) - 1);
    value_ = std::clamp(value, 0, last);
  }

 private:
  std::vector<std::string> options_;
  int value_ = 0;
};

struct InputField {
  std::string text;
};

struct Toggle {
  bool isOn = false;
};

// A point in a panel's local plane.
struct GridPoint {
  float x = 0;
  float y = 0;

  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

struct AreaScale {
  float x = 1;
  float y = 1;
  float z = 1;
};

// The drawing order of a parent's children: the last one is frontmost.
class ViewOrder {
 public:
  void Add(const void* view) { children_.push_back(view); }
  void Remove(const void* view) { std::erase(children_, view); }
  void SetAsLastSibling(const void* view) {
    Remove(view);
    Add(view);
  }
  // The child's position from the back; -1 when it is not a child.
  int IndexOf(const void* view) const {
    const auto it = std::find(children_.begin(), children_.end(), view);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
  }
  bool IsLast(const void* view) const { return !children_.empty() && children_.back() == view; }
  std::size_t size() const { return children_.size(); }

 private:
  std::vector<const void*> children_;
};

}  // namespace ZuFramework::Editor
