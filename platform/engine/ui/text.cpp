#include "engine/ui/text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"

namespace ui {

namespace {

// The code point starting at s[i] (a bad byte counts as one character) and
// the number of bytes it takes.
std::uint32_t NextCodePoint(std::string_view s, std::size_t i, std::size_t* length) {
  auto byte = static_cast<unsigned char>(s[i]);
  std::size_t n = byte < 0x80           ? 1
                  : (byte >> 5) == 0x6  ? 2
                  : (byte >> 4) == 0xE  ? 3
                  : (byte >> 3) == 0x1E ? 4
                                        : 1;
  if (i + n > s.size()) n = 1;
  std::uint32_t cp = n == 1 ? byte : byte & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *length = n;
  return cp;
}

bool IsTagName(std::string_view name) {
  return name == "b" || name == "i" || name == "color" || name == "size" || name == "material";
}

// A rich-text tag at s[i] ("<b>", "</color>", "<size=20>"): its length, and
// the size it opens (0 for none, -1 for a closing size tag).
std::size_t TagAt(std::string_view s, std::size_t i, int* size) {
  std::size_t end = s.find('>', i);
  if (end == std::string_view::npos) return 0;
  std::string_view body = s.substr(i + 1, end - i - 1);
  bool closing = !body.empty() && body.front() == '/';
  if (closing) body.remove_prefix(1);
  std::string_view name = body.substr(0, body.find('='));
  if (!IsTagName(name)) return 0;
  *size = 0;
  if (name == "size") {
    if (closing) {
      *size = -1;
    } else {
      std::string_view digits = body.substr(std::min(name.size() + 1, body.size()));
      if (digits.empty() || digits.size() > 4) return 0;
      int value = 0;
      for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
      }
      if (value == 0) return 0;
      *size = value;
    }
  }
  return end - i + 1;
}

}  // namespace

float TextMetrics::PreferredWidth(std::string_view text, int fontSize, bool richText,
                                  const FontMetrics& font) {
  std::vector<int> sizes{fontSize};
  float widest = 0, line = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      int size = 0;
      if (std::size_t n = TagAt(text, i, &size)) {
        if (size > 0) sizes.push_back(size);
        if (size < 0 && sizes.size() > 1) sizes.pop_back();
        i += n;
        continue;
      }
    }
    std::size_t n = 1;
    std::uint32_t cp = NextCodePoint(text, i, &n);
    i += n;
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    float advance = cp >= 0x1100 ? font.wideAdvance : font.narrowAdvance;
    line += advance * static_cast<float>(sizes.back());
  }
  return std::max(widest, line);
}

float TextMetrics::PreferredHeight(std::string_view text, int fontSize, float lineSpacing,
                                   const FontMetrics& font) {
  auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
  return lines * static_cast<float>(fontSize) * font.lineHeight * lineSpacing;
}

float Text::GetPreferredWidth(std::string_view text) const {
  return TextMetrics::PreferredWidth(text, fontSize_, supportRichText_, activeFont().metrics());
}

float Text::preferredHeight() const {
  return TextMetrics::PreferredHeight(text_, fontSize_, lineSpacing_, activeFont().metrics());
}

// ---- Setters

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetFont(std::shared_ptr<Font> font) {
  if (font == font_) return;
  font_ = std::move(font);
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetFontSize(int size) {
  size = size < 0 ? 0 : size;
  if (size == fontSize_) return;
  fontSize_ = size;
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetFontStyle(FontStyle style) {
  if (style == fontStyle_) return;
  fontStyle_ = style;
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetAlignment(TextAnchor anchor) {
  if (anchor == alignment_) return;
  alignment_ = anchor;
  SetVerticesDirty();
}

void Text::SetLineSpacing(float spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetSupportRichText(bool on) {
  if (on == supportRichText_) return;
  supportRichText_ = on;
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
  if (mode == horizontalOverflow_) return;
  horizontalOverflow_ = mode;
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetLayoutDirty() {
  // Its preferred size may have changed: a group above places it anew.
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject()));
}

// ---- The glyph mesh

namespace {

bool IsBlank(std::uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0xA0 || cp == 0x3000;
}

struct Glyph {
  std::uint32_t cp;
  float advance;
};

// The glyphs of each line: a newline ends its line (and belongs to it); with
// a wrap width, a glyph that does not fit starts a new line, taking the word
// it ends along when the line has a blank before it.
std::vector<std::vector<Glyph>> BreakLines(const std::vector<Glyph>& glyphs, float wrapWidth) {
  std::vector<std::vector<Glyph>> lines(1);
  float width = 0;
  for (const Glyph& g : glyphs) {
    std::vector<Glyph>& line = lines.back();
    if (wrapWidth > 0 && !IsBlank(g.cp) && !line.empty() && width + g.advance > wrapWidth + 1e-4f) {
      auto blank = std::find_if(line.rbegin(), line.rend(), [](const Glyph& x) { return IsBlank(x.cp); });
      auto from = blank == line.rend() ? line.end() : blank.base();  // no blank: break here
      std::vector<Glyph> carried(from, line.end());
      line.erase(from, line.end());
      lines.push_back(std::move(carried));
      width = 0;
      for (const Glyph& c : lines.back()) width += c.advance;
    }
    lines.back().push_back(g);
    width += g.advance;
    if (g.cp == '\n') {
      lines.emplace_back();
      width = 0;
    }
  }
  return lines;
}

// A line's drawn width: trailing blanks do not count.
float LineWidth(const std::vector<Glyph>& line) {
  std::size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1].cp)) --end;
  float w = 0;
  for (std::size_t i = 0; i < end; ++i) w += line[i].advance;
  return w;
}

void AddQuad(VertexHelper& vh, UIVertex v, float left, float top, float right, float bottom) {
  const int base = vh.currentVertCount();
  const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    v.position = {corners[i][0], corners[i][1], 0};
    v.uv0 = {uvs[i][0], uvs[i][1], 0, 0};
    vh.AddVert(v);
  }
  vh.AddTriangle(base, base + 1, base + 2);
  vh.AddTriangle(base + 2, base + 3, base);
}

}  // namespace

void Text::OnPopulateMesh(VertexHelper& vh) {
  const Font& font = activeFont();
  const float size = static_cast<float>(fontSize_);
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < text_.size();) {
    std::size_t n = 1;
    std::uint32_t cp = NextCodePoint(text_, i, &n);
    i += n;
    glyphs.push_back({cp, cp == '\n' || cp == '\r' ? 0.0f : font.Advance(cp) * size});
  }
  const engine::Rect r = rectTransform()->rect();
  const float wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap ? r.width : 0;
  const auto lines = BreakLines(glyphs, wrap);
  const float lineStep = size * font.metrics().lineHeight * lineSpacing_;
  const float blockHeight = lineStep * static_cast<float>(lines.size());
  const int column = static_cast<int>(alignment_) % 3, row = static_cast<int>(alignment_) / 3;
  const float top = row == 0   ? r.yMax()
                    : row == 1 ? r.y + r.height / 2 + blockHeight / 2
                               : r.yMin() + blockHeight;
  const float ascent = font.metrics().ascent * size, descent = size - ascent;
  UIVertex v = UIVertex::simpleVert;
  v.color = color().ToColor32();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const float lineWidth = LineWidth(lines[k]);
    float pen = column == 0   ? r.xMin()
                : column == 1 ? r.x + r.width / 2 - lineWidth / 2
                              : r.xMax() - lineWidth;
    const float baseline = top - ascent - lineStep * static_cast<float>(k);
    for (const Glyph& g : lines[k]) {
      if (IsBlank(g.cp))
        AddQuad(vh, v, pen, baseline, pen, baseline);
      else
        AddQuad(vh, v, pen, baseline + ascent, pen + g.advance, baseline - descent);
      pen += g.advance;
    }
  }
}

float Text::pixelsPerUnit() const {
  const Canvas* c = canvas();
  return c != nullptr ? c->scaleFactor() : 1.0f;
}

}  // namespace ui
