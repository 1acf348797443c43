// Colours: float channels (Color, 0..1 each) and 8-bit channels (Color32).
//
//   engine::Color c{1, 0.5f, 0, 1};
//   engine::Color32 b = c.ToColor32();             // (255, 128, 0, 255)
//   engine::Color mix = engine::Color::Lerp(c, engine::Color::white(), 0.25f);
//   engine::Color html; engine::TryParseHtmlColor("#C8F397", &html);   // (200, 243, 151, 255) / 255
//
// Float to 8-bit: each channel clamped to 0..1, times 255, rounded to the
// nearest whole number with halves to the even neighbour.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/mathf.h"

namespace engine {

struct Color32;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  // t clamped to [0, 1]; every channel, alpha too.
  static Color Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  // Luminance-weighted grey of the colour (alpha kept out).
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  Color32 ToColor32() const;

  friend bool operator==(const Color&, const Color&) = default;
  friend Color operator*(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
  friend Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
  friend Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
};

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  friend bool operator==(const Color32&, const Color32&) = default;
};

// One float channel as a byte: clamp, scale, round half to even.
std::uint8_t ColorChannelToByte(float channel);

// An HTML colour text: "#" then 3, 4, 6 or 8 hexadecimal digits (RGB, RGBA,
// RRGGBB, RRGGBBAA; a single digit stands for itself twice; alpha 255 when
// left out). False, and *color unchanged, for any other text.
bool TryParseHtmlColor(std::string_view text, Color* color);

inline Color32 Color::ToColor32() const {
  return {ColorChannelToByte(r), ColorChannelToByte(g), ColorChannelToByte(b), ColorChannelToByte(a)};
}

}  // namespace engine
