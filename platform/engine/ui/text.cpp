#include "engine/ui/text.h"

#include <algorithm>
#include <charconv>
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

// The number after "key=" in a quad tag's body ("width=60 height=40 /"); 0
// when the key is missing or its value is not a plain non-negative decimal.
float QuadAttribute(std::string_view body, std::string_view key) {
  for (std::size_t at = body.find(key); at != std::string_view::npos; at = body.find(key, at + 1)) {
    bool starts = at == 0 || body[at - 1] == ' ';
    std::size_t eq = at + key.size();
    if (!starts || eq >= body.size() || body[eq] != '=') continue;
    std::size_t end = body.find_first_of(" /", eq + 1);
    std::string value(body.substr(eq + 1, end == std::string_view::npos ? end : end - eq - 1));
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos) return 0;
    float out = 0;
    // from_chars reads the decimal point whatever the process locale is.
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && ptr == value.data() + value.size() ? out : 0;
  }
  return 0;
}

// "<quad ... />" at s[i]: its length (0 when there is none) and its box.
std::size_t QuadAt(std::string_view s, std::size_t i, float* width, float* height) {
  if (s.compare(i, 6, "<quad ") != 0 && s.compare(i, 6, "<quad/") != 0) return 0;
  std::size_t end = s.find("/>", i);
  if (end == std::string_view::npos) return 0;
  std::string_view body = s.substr(i + 5, end - i - 5);
  if (body.find('>') != std::string_view::npos) return 0;
  *width = QuadAttribute(body, "width");
  *height = QuadAttribute(body, "height");
  return end + 2 - i;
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
      float quadWidth = 0, quadHeight = 0;
      if (std::size_t n = QuadAt(text, i, &quadWidth, &quadHeight)) {
        line += quadWidth;
        i += n;
        continue;
      }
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

void Text::SetReactToFontTextureRebuild(bool on) {
  if (on == reactsToFontTextureRebuild_) return;
  reactsToFontTextureRebuild_ = on;
  ++fontTextureReactionSwitches_;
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

// A code point of the text as drawn: a character, a code point of markup
// (drawn as a zero-area quad), or the first code point of a quad tag, which
// owns the tag's empty box.
struct Glyph {
  enum class Kind { Char, Tag, Quad };
  std::uint32_t cp;
  float advance;
  Kind kind = Kind::Char;
  float em = 0;         // the font size it is drawn at (a character)
  float boxHeight = 0;  // a quad's height
  engine::Color32 color;
};

bool IsBlank(const Glyph& g) {
  return g.kind == Glyph::Kind::Char && IsBlank(g.cp);
}

// The glyphs of each line: a newline ends its line (and belongs to it); with
// a wrap width, a glyph that does not fit starts a new line, taking the word
// it ends along when the line has a blank before it. Markup never breaks a line.
std::vector<std::vector<Glyph>> BreakLines(const std::vector<Glyph>& glyphs, float wrapWidth) {
  std::vector<std::vector<Glyph>> lines(1);
  float width = 0;
  for (const Glyph& g : glyphs) {
    std::vector<Glyph>& line = lines.back();
    if (wrapWidth > 0 && g.kind != Glyph::Kind::Tag && !IsBlank(g) && !line.empty() &&
        width + g.advance > wrapWidth + 1e-4f) {
      auto blank = std::find_if(line.rbegin(), line.rend(), [](const Glyph& x) { return IsBlank(x); });
      auto from = blank == line.rend() ? line.end() : blank.base();  // no blank: break here
      std::vector<Glyph> carried(from, line.end());
      line.erase(from, line.end());
      lines.push_back(std::move(carried));
      width = 0;
      for (const Glyph& c : lines.back()) width += c.advance;
    }
    lines.back().push_back(g);
    width += g.advance;
    if (g.kind == Glyph::Kind::Char && g.cp == '\n') {
      lines.emplace_back();
      width = 0;
    }
  }
  return lines;
}

// A line's drawn width: trailing blanks do not count.
float LineWidth(const std::vector<Glyph>& line) {
  std::size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1])) --end;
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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA" (quotes allowed around it); false for anything else.
bool ParseHexColor(std::string_view value, engine::Color32* out) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  if (value.empty() || value[0] != '#' || (value.size() != 7 && value.size() != 9)) return false;
  std::uint8_t c[4] = {0, 0, 0, 255};
  for (std::size_t k = 0; k + 1 < value.size(); k += 2) {
    int hi = HexDigit(value[k + 1]), lo = HexDigit(value[k + 2]);
    if (hi < 0 || lo < 0) return false;
    c[k / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  *out = {c[0], c[1], c[2], c[3]};
  return true;
}

// The glyphs of a text: every code point one glyph. With rich text, the
// code points of a recognised tag are markup; size and colour tags change
// what they enclose, a quad tag's first code point owns its box.
std::vector<Glyph> ShapeText(std::string_view text, const Font& font, int fontSize, bool richText,
                             engine::Color32 baseColor) {
  std::vector<Glyph> glyphs;
  std::vector<int> sizes{fontSize};
  std::vector<engine::Color32> colors{baseColor};
  auto addMarkup = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to;) {
      std::size_t n = 1;
      std::uint32_t cp = NextCodePoint(text, i, &n);
      glyphs.push_back({cp, 0, Glyph::Kind::Tag, 0, 0, colors.back()});
      i += n;
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      float quadWidth = 0, quadHeight = 0;
      int size = 0;
      if (std::size_t n = QuadAt(text, i, &quadWidth, &quadHeight)) {
        glyphs.push_back({'<', quadWidth, Glyph::Kind::Quad, 0, quadHeight, colors.back()});
        addMarkup(i + 1, i + n);
        i += n;
        continue;
      }
      if (std::size_t n = TagAt(text, i, &size)) {
        std::string_view body = text.substr(i + 1, n - 2);
        if (size > 0) sizes.push_back(size);
        if (size < 0 && sizes.size() > 1) sizes.pop_back();
        engine::Color32 c;
        if (body.starts_with("color="))
          colors.push_back(ParseHexColor(body.substr(6), &c) ? c : colors.back());
        if (body == "/color" && colors.size() > 1) colors.pop_back();
        addMarkup(i, i + n);
        i += n;
        continue;
      }
    }
    std::size_t n = 1;
    std::uint32_t cp = NextCodePoint(text, i, &n);
    i += n;
    const auto em = static_cast<float>(sizes.back());
    glyphs.push_back({cp, cp == '\n' || cp == '\r' ? 0.0f : font.Advance(cp) * em, Glyph::Kind::Char, em, 0,
                      colors.back()});
  }
  return glyphs;
}

}  // namespace

void Text::OnPopulateMesh(VertexHelper& vh) {
  const Font& font = activeFont();
  const float size = static_cast<float>(fontSize_);
  const std::vector<Glyph> glyphs = ShapeText(text_, font, fontSize_, supportRichText_, color().ToColor32());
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
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const float lineWidth = LineWidth(lines[k]);
    float pen = column == 0   ? r.xMin()
                : column == 1 ? r.x + r.width / 2 - lineWidth / 2
                              : r.xMax() - lineWidth;
    const float baseline = top - ascent - lineStep * static_cast<float>(k);
    for (const Glyph& g : lines[k]) {
      v.color = g.color;
      if (g.kind == Glyph::Kind::Quad) {
        // The box stands where the line's em box starts below the baseline.
        AddQuad(vh, v, pen, baseline - descent + g.boxHeight, pen + g.advance, baseline - descent);
      } else if (g.kind == Glyph::Kind::Tag || IsBlank(g)) {
        AddQuad(vh, v, pen, baseline, pen, baseline);
      } else {
        const float above = font.metrics().ascent * g.em;
        AddQuad(vh, v, pen, baseline + above, pen + g.advance, baseline - (g.em - above));
      }
      pen += g.advance;
    }
  }
}

float Text::pixelsPerUnit() const {
  const Canvas* c = canvas();
  return c != nullptr ? c->scaleFactor() : 1.0f;
}

}  // namespace ui
