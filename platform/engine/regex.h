// Regular expressions over UTF-8 texts (PCRE2 in UTF mode). Positions and
// lengths of matches and groups count code points, not bytes, so that they
// index the characters of the text as the UI counts them.
//
//   engine::Regex tag("<image (.+?)/>", engine::Regex::kSingleline);
//   for (const engine::RegexMatch& m : tag.Matches(text)) Use(m.index, m.length, m.Group(1).value);
//
// A Regex is immutable after construction; a bad pattern is
// std::invalid_argument with PCRE2's reason and the offset.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RegexGroup {
  bool success = false;
  int index = 0;   // code points before it
  int length = 0;  // its code points
  std::string value;
};

struct RegexMatch {
  int index = 0;
  int length = 0;
  std::string value;
  std::vector<RegexGroup> groups;  // group 0 is the whole match

  // Group n, or an unsuccessful empty one when the pattern has fewer.
  const RegexGroup& Group(std::size_t n) const;
};

class Regex {
 public:
  // The dot also matches line breaks.
  static constexpr unsigned kSingleline = 1;

  explicit Regex(std::string_view pattern, unsigned options = 0);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // The first match, or false.
  bool Match(std::string_view input, RegexMatch* out) const;
  // Every non-overlapping match from the left; after an empty match the
  // search goes on one code point further. Invalid UTF-8 in the input
  // never matches across the bad bytes and is no error.
  std::vector<RegexMatch> Matches(std::string_view input) const;

 private:
  struct Compiled;
  bool MatchFrom(std::string_view input, std::size_t start, RegexMatch* out, std::size_t* end) const;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace engine
