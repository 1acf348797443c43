/*
 * Turns tagged text into a display string plus a list of nodes, then carries those nodes through
 * layout. SetText calls Rebuild, which parses the tags, creates the objects and writes sized
 * placeholders into the string. When the base text fills its mesh, OnPopulateMesh measures where
 * placeholders and links landed, and the next LateUpdate moves and shows the objects. The flags
 * _needRecalculate and _needUpdateNodePosition hand the work from one stage to the next. A node
 * finds its vertices through its index, a code point position in the display string, at four
 * vertices per code point.
 */
#include "ui/rich_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/game_object.h"
#include "engine/object_template.h"
#include "engine/transform.h"
#include "engine/ui/event_data.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/vertex_helper.h"
#include "script/lua_function_helper.h"
#include "script/object_holder.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The raw value of "key=..." in a tag: from after the equals sign to the
// first white space after it (the key is used as a pattern as it stands).
std::optional<std::string> Attribute(const std::string& key, const std::string& tag) {
  // The value must be followed by white space: in "<image scale=2 />" the match is "scale=2 ",
  // trimmed to "scale=2", and cutting the key and the equals sign leaves "2".
  engine::Regex pattern(key + "=.*?\\s", engine::Regex::kSingleline);
  engine::RegexMatch m;
  if (!pattern.Match(tag, &m)) return std::nullopt;
  std::string_view found = Trim(m.value);
  // A key with nothing after its equals sign counts as absent, so the node keeps its default.
  if (found.size() <= key.size() + 1) return std::nullopt;
  return std::string(found.substr(key.size() + 1));
}

// Decimal numbers read the same in every locale; a sign and blanks around
// them are allowed, anything else left over is no number.
template <class T>
std::optional<T> Number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view s = Trim(*text);
  // std::from_chars takes a minus sign but no plus, so the plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text has to be used up: "2px" stops after the 2 and is refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    // std::from_chars also reads "inf" and "nan", which would spoil widths and scales later on.
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// The patterns are built once, on first use. The lazy groups stop at the nearest closing mark, so
// two tags in one text stay two matches; for texts and links group 1 is the inner text.
const engine::Regex& PatternOf(RichTextType type) {
  static const engine::Regex image("<image (.+?)/>", engine::Regex::kSingleline);
  static const engine::Regex prefab("<prefab (.+?)/>", engine::Regex::kSingleline);
  static const engine::Regex text("<text[^>]+>(.*?)(</text>)", engine::Regex::kSingleline);
  static const engine::Regex link("<link[^>]+>(.*?)(</link>)", engine::Regex::kSingleline);
  switch (type) {
    case RichTextType::Image:
      return image;
    case RichTextType::Prefab:
      return prefab;
    case RichTextType::Text:
      return text;
    case RichTextType::HyperLink:
      break;
  }
  return link;
}

// Byte offsets of every code point of s, and s.size() at the end.
std::vector<std::size_t> CodePointOffsets(std::string_view s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx and start no code point, so a two-byte
    // letter after "a" gives the offsets 0, 1 and, at the end, 3.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  }
  out.push_back(s.size());
  return out;
}

int CodePointCount(std::string_view s) {
  return static_cast<int>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A plain decimal: the shortest form that reads back, never an exponent.
std::string PlainDecimal(float value) {
  char buffer[64];
  // std::to_chars ignores the locale, so the decimal separator is a point everywhere.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

}  // namespace

// Attributes that are missing or unreadable leave the member defaults in place. The tag is read
// from the stored match, because found has already been moved from.
RichTextNode::RichTextNode(RichTextType kind, engine::RegexMatch found)
    : type(kind), match(std::move(found)) {
  const std::string& tag = match.value;
  if (auto v = Attribute("id", tag)) id = *v;
  if (type == RichTextType::Text || type == RichTextType::HyperLink) innerText = match.Group(1).value;
  if (type == RichTextType::HyperLink) {
    if (auto v = Attribute("content", tag)) hyperLinkContent = *v;
    // Links have no object of their own, so scale, margin and asset are not read for them.
    return;
  }
  if (auto v = Number<float>(Attribute("scale", tag))) scale = *v;
  if (auto v = Number<float>(Attribute("margin", tag))) margin = *v;
  if (auto v = Attribute("asset", tag)) assetKey = *v;
  if (type == RichTextType::Text) {
    if (auto v = Number<int>(Attribute("size", tag))) textSize = *v;
  }
}

IZuLogger& RichText::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("RichText");
  return *logger;
}

// Each kind of tag is searched over the whole text on its own, so an image inside a link gives two
// nodes. Sorting by start puts the outer tag first, which Rebuild relies on to drop the inner one.
std::vector<RichTextNode> RichText::Parse(const std::string& text) {
  std::vector<RichTextNode> nodes;
  if (text.empty()) return nodes;
  for (RichTextType type :
       {RichTextType::Image, RichTextType::Prefab, RichTextType::Text, RichTextType::HyperLink}) {
    for (engine::RegexMatch& m : PatternOf(type).Matches(text)) nodes.emplace_back(type, std::move(m));
  }
  std::stable_sort(nodes.begin(), nodes.end(), [](const RichTextNode& a, const RichTextNode& b) {
    return a.match.index < b.match.index;
  });
  return nodes;
}

void RichText::SetText(std::string text) {
  ZU_DCHECK_MAIN_THREAD();
  if (text == _originText) return;
  _originText = std::move(text);
  Rebuild();
  // Rebuild only fills _displayText; this call is what passes it to the base text.
  ui::Text::SetText(_displayText);
}

// Destroys the created objects along with their nodes. _originText stays, so Rebuild can make them
// again from it.
void RichText::ClearNodes() {
  _displayText.clear();
  for (RichTextNode& node : _nodeList) {
    if (node.gameObject) engine::Destroy(node.gameObject.Get());
    node.gameObject = {};
  }
  _nodeList.clear();
}

void RichText::Rebuild() {
  ZU_DCHECK_MAIN_THREAD();
  ClearNodes();
  std::vector<RichTextNode> parsed = Parse(_originText);
  // Makes the next mesh fill measure the new nodes.
  _needRecalculate = true;
  const std::vector<std::size_t> offsets = CodePointOffsets(_originText);
  std::string out;
  // read is the code point in the source up to which text has been consumed; outLength is the
  // number of code points written to the display string.
  int outLength = 0, read = 0;
  for (RichTextNode& node : parsed) {
    // If a link covers code points 0 to 39, read is 40 and an image starting at 15 is dropped
    // before any object is made for it.
    if (node.match.index < read) {
      // Nested in or overlapping the tag before: its text is already taken.
      s_logger().Warn("Skipped a tag inside or across the tag before it: " + node.match.value);
      continue;
    }
    // Order matters here: CreateObject and QuadText both use the font size, and QuadText measures
    // the object that CreateObject made.
    node.fontSize = fontSize();
    node.gameObject = engine::Handle<engine::GameObject>(CreateObject(node));
    std::string_view before(_originText.data() + offsets[read], offsets[node.match.index] - offsets[read]);
    out += before;
    outLength += node.match.index - read;
    // With "Hi " before the first tag the index is 3. The characters of a placeholder's own markup
    // count too, so they push later indices on.
    node.index = outLength;
    const std::string replacement = node.type == RichTextType::HyperLink ? node.innerText : QuadText(node);
    out += replacement;
    outLength += CodePointCount(replacement);
    read = node.match.index + node.match.length;
    _nodeList.push_back(std::move(node));
  }
  // When the text ends with a tag, read equals the code point count; the extra last offset then
  // gives an empty rest.
  out += std::string_view(_originText).substr(offsets[read]);
  _displayText = std::move(out);
}

engine::GameObject* RichText::GetGameObject(const std::string& id) const {
  if (id.empty()) return nullptr;
  for (const RichTextNode& node : _nodeList) {
    // The search ends at the first node with the id even if that node has no object, as with links
    // or unknown assets.
    if (node.id == id) return node.gameObject.Get();
  }
  return nullptr;
}

void RichText::RegHyperLinkHandler(const lua::LuaFunctionPtr& handler) {
  ZU_DCHECK_MAIN_THREAD();
  // The replaced function is disposed, but registering the current one again must not dispose it,
  // as it stays in use.
  if (_hyperLinkHandler && _hyperLinkHandler != handler) LuaFunctionHelper::Dispose(_hyperLinkHandler);
  _hyperLinkHandler = handler;
}

const std::map<std::string, ObjectRef>& RichText::AssetMap() {
  if (_assetMap) return *_assetMap;
  // The map is set before the holder is looked up, so a missing holder leaves an empty map that is
  // kept and the warning is not repeated on each lookup.
  _assetMap.emplace();
  _assetHolder = gameObject()->GetComponent<AssetHolder>();
  if (_assetHolder == nullptr) {
    s_logger().Warn(
        "Missing `AssetHolder` Component would result in insanity. Ignore if you dont need AssetHolder.");
  } else {
    *_assetMap = _assetHolder->GetAssetDict();
  }
  return *_assetMap;
}

// Returns null for a link, an empty or unknown asset key, or an asset that is no object template
// where one is needed; the node then keeps a placeholder as wide as its margin. Otherwise the
// object becomes a child of this text.
engine::GameObject* RichText::CreateObject(RichTextNode& node) {
  if (node.type == RichTextType::HyperLink || node.assetKey.empty()) return nullptr;
  const auto& assets = AssetMap();
  auto found = assets.find(node.assetKey);
  if (found == assets.end()) return nullptr;
  engine::GameObject* object = nullptr;
  if (node.type == RichTextType::Image) {
    object = engine::GameObject::Create(node.id);
    object->AddComponent<ui::RectTransform>();
    auto* image = object->AddComponent<ui::Image>();
    const auto* sprite = std::get_if<std::shared_ptr<ui::Sprite>>(&found->second);
    // An asset of another type still gives an image object, only without a sprite.
    image->SetSprite(sprite != nullptr ? *sprite : nullptr);
    // Has to follow SetSprite, because the native size comes from the sprite; QuadText later reads
    // that size.
    image->SetNativeSize();
    image->SetRaycastTarget(false);
  } else {
    const auto* tpl = std::get_if<std::shared_ptr<const engine::ObjectTemplate>>(&found->second);
    if (tpl == nullptr || *tpl == nullptr) return nullptr;  // not an object template: no object
    object = engine::Instantiate(**tpl);
    object->SetName(node.id);
  }
  object->transform()->SetParent(transform(), false);
  // QuadText multiplies by this scale, so it has to be set before the placeholder is written.
  object->transform()->SetLocalScale({node.scale, node.scale, 1});
  if (node.type == RichTextType::Text) {
    if (auto* label = object->GetComponent<ui::Text>()) {
      // Read before SetFontSize replaces it, since the alignment below depends on whether the
      // template had a size.
      const int templateSize = label->fontSize();
      label->SetText(node.innerText);
      // A size of 0, or none in the tag, falls back to the font size of the surrounding text.
      label->SetFontSize(node.textSize != 0 ? node.textSize : node.fontSize);
      label->SetAlignment(templateSize != 0 ? ui::TextAnchor::MiddleCenter : ui::TextAnchor::UpperCenter);
    }
  }
  if (auto* rect = ui::RectTransform::Of(object)) {
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
  }
  // Stays hidden until LateUpdate has a measured position for it.
  object->SetActive(false);
  return object;
}

std::string RichText::QuadText(const RichTextNode& node) const {
  float width = 0;
  if (engine::GameObject* object = node.gameObject.Get()) {
    float base = 0;
    if (const auto* label = object->GetComponent<ui::Text>()) {
      base = label->preferredWidth();
    } else if (const auto* rect = ui::RectTransform::Of(object)) {
      base = rect->rect().width;
    }
    width = object->transform()->localScale().x * base;
  }
  // The margin is added after rounding up: a base width of 33 at scale 1.5 is 49.5, rounded to 50,
  // and a margin of 4 gives width=54.
  const float quadWidth = std::ceil(width) + node.margin;
  return "<quad width=" + PlainDecimal(quadWidth) + " height=" + std::to_string(node.fontSize) + " />";
}

// ---- Mesh

void RichText::ZeroTexCoords(ui::VertexHelper& vh, int start) const {
  // With all four corners on one texture point, the quad shows no glyph from the font texture.
  for (int i = start; i < start + 4; ++i) {
    ui::UIVertex v;
    vh.PopulateUIVertex(v, i);
    v.uv0 = {0, 0, 0, 0};
    vh.SetUIVertex(v, i);
  }
}

// Needed on every mesh fill, whereas measuring happens only after a rebuild. A node with index 3
// owns vertices 12 to 15.
void RichText::BlankPlaceholders(ui::VertexHelper& vh) const {
  for (const RichTextNode& node : _nodeList) {
    if (node.type == RichTextType::HyperLink) continue;
    const int start = 4 * node.index;
    if (start + 4 < vh.currentVertCount()) ZeroTexCoords(vh, start);
  }
}

void RichText::MeasurePlaceholders(ui::VertexHelper& vh) {
  for (RichTextNode& node : _nodeList) {
    // Reset first, so a placeholder that did not make it into the mesh is hidden by LateUpdate.
    node.visible = false;
    node.position = {0, 0};
    const int start = 4 * node.index;
    if (node.type == RichTextType::HyperLink || start + 4 >= vh.currentVertCount()) continue;
    ZeroTexCoords(vh, start);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = start; i < start + 4; ++i) {
      vh.PopulateUIVertex(_tempVertex, i);
      const auto p = _tempVertex.position;
      // The first vertex seeds the bounds; starting from zero would stretch the box to the origin.
      minX = i == start ? p.x : std::min(minX, p.x);
      maxX = i == start ? p.x : std::max(maxX, p.x);
      minY = i == start ? p.y : std::min(minY, p.y);
      maxY = i == start ? p.y : std::max(maxY, p.y);
    }
    // The centre of the quad: x from 10 to 30 and y from -20 to 0 give (20, -10).
    node.position = {(minX + maxX) / 2, (minY + maxY) / 2};
    node.visible = true;
  }
}

void RichText::MeasureLinks(ui::VertexHelper& vh) {
  const int count = vh.currentVertCount();
  for (RichTextNode& node : _nodeList) {
    if (node.type != RichTextType::HyperLink) continue;
    node.hyperLinkBoundRects.clear();
    const int start = 4 * node.index;
    if (start >= count) continue;  // nothing of the link was drawn
    // A three-letter link at index 5 covers vertices 20 to 31. An empty link text skips the loop
    // and leaves a rectangle of zero size, which no click can hit.
    const int end = start + 4 * CodePointCount(node.innerText) - 1;
    vh.PopulateUIVertex(_tempVertex, start);
    engine::Vector2 lo{_tempVertex.position.x, _tempVertex.position.y}, hi = lo;
    for (int i = start; i <= end && i < count; ++i) {
      vh.PopulateUIVertex(_tempVertex, i);
      const auto p = _tempVertex.position;
      // A vertex left of the current box closes it: after a box from x 100 to 140, a vertex at x 0
      // starts the next rectangle.
      if (p.x < lo.x) {
        // The link text went on to a new line.
        node.hyperLinkBoundRects.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
        lo = hi = {p.x, p.y};
        continue;
      }
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    node.hyperLinkBoundRects.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
  }
}

void RichText::OnPopulateMesh(ui::VertexHelper& vh) {
  ui::Text::OnPopulateMesh(vh);
  BlankPlaceholders(vh);
  // Only Rebuild sets this flag, so other mesh fills stop after blanking the placeholders.
  if (!_needRecalculate) return;
  // Reaction to font texture rebuilds is off only while measuring; any return added before it is
  // switched on again would leave it off.
  SetReactToFontTextureRebuild(false);
  MeasurePlaceholders(vh);
  MeasureLinks(vh);
  SetReactToFontTextureRebuild(true);
  _needRecalculate = false;
  _needUpdateNodePosition = true;
}

// ---- Placement, clicks, destruction

void RichText::LateUpdate() {
  if (!_needUpdateNodePosition) return;
  for (RichTextNode& node : _nodeList) {
    engine::GameObject* object = node.gameObject.Get();
    if (object == nullptr) continue;
    // Lowers the object by a seventh of the font size: 4 units at size 28.
    engine::Vector3 at{node.position.x, node.position.y - static_cast<float>(node.fontSize) / 7.0f, 0};
    if (const auto* rect = ui::RectTransform::Of(object)) {
      const engine::Rect r = rect->rect();
      // The local position places the pivot, not the centre: a pivot x of 0 with a width of 40
      // moves x by -20.
      at.x += (rect->pivot().x - 0.5f) * r.width;
      at.y += (rect->pivot().y - 0.5f) * r.height;
    }
    object->transform()->SetLocalPosition(at);
    object->SetActive(node.visible);
  }
  _needUpdateNodePosition = false;
}

void RichText::OnPointerClick(ui::PointerEventData& data) {
  engine::Vector2 local;
  // The link rectangles were taken from mesh vertices, so the screen point is converted to the
  // text's local space before comparing.
  if (!ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rectTransform(), data.position,
                                                                    data.pressEventCamera.Get(), &local))
    return;
  for (const RichTextNode& node : _nodeList) {
    if (node.type != RichTextType::HyperLink) continue;
    for (const engine::Rect& r : node.hyperLinkBoundRects) {
      if (local.x >= r.x && local.x < r.x + r.width && local.y >= r.y && local.y < r.y + r.height) {
        if (_hyperLinkHandler)
          LuaFunctionHelper::Call(_hyperLinkHandler, node.id, node.innerText, node.hyperLinkContent);
        // The first rectangle hit ends the search, whether or not a handler is registered.
        return;
      }
    }
  }
}

void RichText::OnDestroy() {
  // Objects and handler are released before the base class tears down.
  ClearNodes();
  if (_hyperLinkHandler) LuaFunctionHelper::Dispose(_hyperLinkHandler);
  _hyperLinkHandler = nullptr;
  ui::Text::OnDestroy();
}

}  // namespace ZuFramework
