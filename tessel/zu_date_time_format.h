// The time part of the kit's log lines: a composite pattern with one
// placeholder, "{0}" or "{0:<custom>}", applied to a UTC time in Unix
// milliseconds. The pattern is parsed once and then applied per line.
//
//   ZuDateTimeFormat format("{0:HH\\:mm\\:ss\\.fffzz}");
//   std::string out;
//   format.Append(out, 1700000000042);   // "22:13:20.042+00"
//
// Custom letters: yyyy yy y, MMMM MMM MM M, dddd ddd dd d, HH H, hh h, mm m,
// ss s, f to fffffff (fractions), F to FFFFFFF (fractions without trailing
// zeros), tt t, z zz zzz (the offset, always zero here), K ("Z"), ":" and
// "/" (the invariant separators), '...' and "..." literals, \x escapes, %x
// (one letter alone); anything else is copied. "{{" and "}}" outside the
// placeholder are braces. "{0}" alone is "MM/dd/yyyy HH:mm:ss".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zuvanti::Tessel::Core {

class ZuDateTimeFormat {
 public:
  explicit ZuDateTimeFormat(std::string_view pattern);

  const std::string& pattern() const { return pattern_; }
  void Append(std::string& out, std::int64_t unixMs) const;

 private:
  enum class Kind : unsigned char {
    Literal,
    Year,
    Month,
    Day,
    Hour24,
    Hour12,
    Minute,
    Second,
    Fraction,
    TrimmedFraction,
    AmPm,
    Offset,
    Utc
  };
  struct Token {
    Kind kind;
    int count;            // letters in the run
    std::string literal;  // Literal only
  };

  void ParseCustom(std::string_view custom);
  void AddLiteral(std::string_view text);

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace Zuvanti::Tessel::Core
