// RichText: a UI text that writes inline images, object-template instances,
// separately styled texts and clickable links into its text with four tags,
// replaces each by a quad placeholder sized to its object, places the objects
// over their placeholders once the text is laid out, and hands link clicks
// to one Lua function. Assets come from an AssetHolder on the same object.
//
//   rich->SetText("Pay <image id=coin asset=coin scale=2 /> or <link id=buy content=shop >Buy</link>");
//   rich->RegHyperLinkHandler(onLink);          // onLink(id, innerText, content)
//
// Positions and lengths count code points. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zu_logger.h"
#include "engine/object.h"
#include "engine/rect.h"
#include "engine/regex.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_vertex.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"
#include "script/object_ref.h"

namespace engine {
class GameObject;
}

namespace ZuFramework {

class AssetHolder;

enum class RichTextType { Image = 1, Prefab = 2, Text = 3, HyperLink = 4 };

// One tag found in the text.
struct RichTextNode {
  RichTextNode(RichTextType kind, engine::RegexMatch found);

  RichTextType type;
  std::string id;
  float scale = 1;
  std::string assetKey;
  float margin = 0;
  engine::Handle<engine::GameObject> gameObject;
  engine::Vector2 position;
  int index = 0;
  int fontSize = 0;
  int textSize = 0;
  bool visible = false;
  std::string innerText;
  std::vector<engine::Rect> hyperLinkBoundRects;
  std::string hyperLinkContent;
  engine::RegexMatch match;

  int GetMatchLength() const { return match.length; }
};

class RichText : public ui::Text, public ui::IPointerClickHandler {
 public:
  // The tags of a text in the order they start; empty for an empty text.
  static std::vector<RichTextNode> Parse(const std::string& text);

  // The text with its tags: an equal one does nothing; another rebuilds the
  // nodes and hands the displayed text to the base text.
  void SetText(std::string text) override;
  const std::string& GetOriginalText() const { return _originText; }
  void Rebuild();
  void ClearNodes();
  // The object of the first node with this id; null for an empty id or none.
  engine::GameObject* GetGameObject(const std::string& id) const;
  void RegHyperLinkHandler(const lua::LuaFunctionPtr& handler);

  const std::vector<RichTextNode>& nodes() const { return _nodeList; }

  void Awake() override {}
  void LateUpdate() override;
  void OnDestroy() override;
  void OnPointerClick(ui::PointerEventData& data) override;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 protected:
  void OnPopulateMesh(ui::VertexHelper& vh) override;

 private:
  static IZuLogger& s_logger();
  const std::map<std::string, ObjectRef>& AssetMap();
  engine::GameObject* CreateObject(RichTextNode& node);
  std::string QuadText(const RichTextNode& node) const;
  void BlankPlaceholders(ui::VertexHelper& vh) const;
  void MeasurePlaceholders(ui::VertexHelper& vh);
  void MeasureLinks(ui::VertexHelper& vh);
  void ZeroTexCoords(ui::VertexHelper& vh, int start) const;

  std::string _originText;
  std::string _displayText;
  std::vector<RichTextNode> _nodeList;
  AssetHolder* _assetHolder = nullptr;
  std::optional<std::map<std::string, ObjectRef>> _assetMap;  // built on first need
  lua::LuaFunctionPtr _hyperLinkHandler;
  bool _needRecalculate = false;
  bool _needUpdateNodePosition = false;
  ui::UIVertex _tempVertex = ui::UIVertex::simpleVert;
};

}  // namespace ZuFramework
