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
#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

// An input field's text read as a whole decimal number that fits in 32 bits,
// a leading "+" allowed; none for any other text ("7x", "", " 7", "7.5").
inline std::optional<int> WholeNumber(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return std::nullopt;  // "+-5"
  }
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last) return std::nullopt;
  return value;
}

struct Toggle {
  bool isOn = false;
};

// An image's tint.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  friend bool operator==(const Color&, const Color&) = default;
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
