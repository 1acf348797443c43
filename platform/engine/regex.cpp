#include "engine/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

namespace engine {

namespace {

// Code points in s[0, bytes): every byte that does not continue a sequence.
int CodePoints(std::string_view s, std::size_t bytes) {
  int n = 0;
  for (std::size_t i = 0; i < bytes && i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

struct MatchData {
  explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {
    if (data == nullptr) throw std::bad_alloc();
  }
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* data;
};

}  // namespace

struct Regex::Compiled {
  pcre2_code* code = nullptr;
  ~Compiled() { pcre2_code_free(code); }
};

const RegexGroup& RegexMatch::Group(std::size_t n) const {
  static const RegexGroup kNone;
  return n < groups.size() ? groups[n] : kNone;
}

Regex::Regex(std::string_view pattern, unsigned options) : compiled_(std::make_unique<Compiled>()) {
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (options & kSingleline) flags |= PCRE2_DOTALL;
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                  &offset, nullptr);
  if (compiled_->code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw std::invalid_argument("bad regular expression at " + std::to_string(offset) + ": " +
                                reinterpret_cast<const char*>(message));
  }
}

Regex::~Regex() = default;

bool Regex::MatchFrom(std::string_view input, std::size_t start, RegexMatch* out, std::size_t* end) const {
  MatchData md(compiled_->code);
  int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), start, 0,
                       md.data, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(rc, message, sizeof message);
    throw std::runtime_error(std::string("regular expression match failed: ") +
                             reinterpret_cast<const char*>(message));
  }
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
  std::uint32_t groups = 0;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
  RegexMatch m;
  for (std::uint32_t g = 0; g <= groups; ++g) {
    RegexGroup group;
    if (static_cast<int>(g) < rc && ov[2 * g] != PCRE2_UNSET) {
      const std::size_t from = ov[2 * g], to = ov[2 * g + 1];
      group.success = true;
      group.index = CodePoints(input, from);
      group.length = CodePoints(input.substr(from), to - from);
      group.value = std::string(input.substr(from, to - from));
    }
    m.groups.push_back(std::move(group));
  }
  m.index = m.groups[0].index;
  m.length = m.groups[0].length;
  m.value = m.groups[0].value;
  *out = std::move(m);
  *end = ov[1];
  if (ov[1] == ov[0]) {
    // An empty match: the next search starts one code point further.
    std::size_t next = ov[1] + 1;
    while (next < input.size() && (static_cast<unsigned char>(input[next]) & 0xC0) == 0x80) ++next;
    *end = next;
  }
  return true;
}

bool Regex::Match(std::string_view input, RegexMatch* out) const {
  std::size_t end = 0;
  return MatchFrom(input, 0, out, &end);
}

std::vector<RegexMatch> Regex::Matches(std::string_view input) const {
  std::vector<RegexMatch> out;
  std::size_t start = 0, end = 0;
  RegexMatch m;
  while (start <= input.size() && MatchFrom(input, start, &m, &end)) {
    out.push_back(std::move(m));
    start = end;
  }
  return out;
}

}  // namespace engine
