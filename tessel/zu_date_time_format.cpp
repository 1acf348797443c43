/*
 * Turns a UTC time in Unix milliseconds into text in two stages: the constructor breaks the
 * pattern into a token list once, and Append walks that list for each time. Text outside the
 * placeholder goes through AddLiteral, while the custom part goes to ParseCustom, which turns runs
 * of letters into tokens with a count. Append splits the time into calendar fields once and writes
 * the tokens in list order. It changes nothing but the caller's string.
 */
#include "tessel/zu_date_time_format.h"

#include <charconv>
#include <chrono>

namespace Zuvanti::Tessel::Core {

namespace {

// Indexed by month minus one, since calendar months run from 1 to 12.
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// Starts at Sunday to match c_encoding, which gives 0 for Sunday and 6 for Saturday.
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// The value in decimal, zero-padded to width digits (after a minus sign).
void AppendNumber(std::string& out, long long value, int width) {
  char buf[24];
  // to_chars writes no terminating null, so end alone marks the length. The sign is written apart,
  // ahead of the zeros: -5 at width 4 gives -0005.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value < 0 ? -value : value);
  (void)ec;  // 24 characters hold any long long
  if (value < 0) out += '-';
  const auto digits = static_cast<int>(end - buf);
  // The width is a minimum and cuts nothing: 7 at width 2 becomes 07, 2023 at width 3 stays 2023.
  if (digits < width) out.append(static_cast<std::size_t>(width - digits), '0');
  out.append(buf, end);
}

// The civil UTC fields of a point in Unix milliseconds (floored, so times
// before 1970 work too).
struct Fields {
  long long year;
  unsigned month, day, weekday;
  long long hour, minute, second, millisecond;
};

Fields Split(std::int64_t unixMs) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds(unixMs)};
  // Floor keeps the time of day non-negative: -1 ms falls on day -1 with 86,399,999 ms left, which
  // reads 1969-12-31 23:59:59.999. Truncation would give day 0 and a negative rest.
  const sys_days days = floor<std::chrono::days>(t);
  const year_month_day ymd{days};
  const hh_mm_ss<milliseconds> tod{t - days};
  return Fields{static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()),
                weekday{days}.c_encoding(),
                tod.hours().count(),
                tod.minutes().count(),
                tod.seconds().count(),
                tod.subseconds().count()};
}

}  // namespace

ZuDateTimeFormat::ZuDateTimeFormat(std::string_view pattern) : pattern_(pattern) {
  std::string literal;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // Doubled braces are tested first, or "{{" would open a placeholder. The second brace is
    // skipped, so "{{0}" comes out as "{0}".
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      literal += c;
      ++i;
    } else if (c == '{') {
      const std::size_t close = pattern.find('}', i);
      // Without a closing brace the rest of the pattern, "{" included, is plain text.
      if (close == std::string_view::npos) {
        literal.append(pattern.substr(i));
        break;
      }
      // Pending text must go in before the placeholder's tokens, because list order is output
      // order.
      AddLiteral(literal);
      literal.clear();
      const std::string_view inside = pattern.substr(i + 1, close - i - 1);
      // Only the first colon separates; later ones belong to the custom part. "{0:}" has an empty
      // custom part and adds no tokens, while "{0}" gets the default.
      const std::size_t colon = inside.find(':');
      ParseCustom(colon == std::string_view::npos ? std::string_view("MM/dd/yyyy HH:mm:ss")
                                                  : inside.substr(colon + 1));
      i = close;
    } else {
      literal += c;
    }
  }
  AddLiteral(literal);
}

void ZuDateTimeFormat::AddLiteral(std::string_view text) {
  if (text.empty()) return;
  // Neighbouring pieces of text share one token, so a quoted part right after an escape extends
  // the literal already there.
  if (!tokens_.empty() && tokens_.back().kind == Kind::Literal) {
    tokens_.back().literal.append(text);
  } else {
    tokens_.push_back({Kind::Literal, 0, std::string(text)});
  }
}

void ZuDateTimeFormat::ParseCustom(std::string_view custom) {
  for (std::size_t i = 0; i < custom.size();) {
    const char c = custom[i];
    // The escaped character is text even if it is a letter or a quote. A backslash at the very end
    // has nothing to escape and is copied by the default case.
    if (c == '\\' && i + 1 < custom.size()) {
      AddLiteral(custom.substr(i + 1, 1));
      i += 2;
      continue;
    }
    if (c == '\'' || c == '"') {
      const std::size_t end = custom.find(c, i + 1);
      // An unclosed quote takes all the remaining text; i then passes the end and the loop stops.
      const std::size_t stop = end == std::string_view::npos ? custom.size() : end;
      AddLiteral(custom.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    // The sign is dropped and the next letter read as usual, so "%d" is a day with count 1. It
    // also splits runs: "d%d" gives two such tokens.
    if (c == '%') {
      ++i;
      continue;
    }
    // The run length chooses the form later on: "MMM" is one Month token with count 3.
    std::size_t run = 1;
    while (i + run < custom.size() && custom[i + run] == c) ++run;
    const int n = static_cast<int>(run);
    switch (c) {
      case 'y':
        tokens_.push_back({Kind::Year, n, {}});
        break;
      case 'M':
        tokens_.push_back({Kind::Month, n, {}});
        break;
      case 'd':
        tokens_.push_back({Kind::Day, n, {}});
        break;
      case 'H':
        tokens_.push_back({Kind::Hour24, n, {}});
        break;
      case 'h':
        tokens_.push_back({Kind::Hour12, n, {}});
        break;
      case 'm':
        tokens_.push_back({Kind::Minute, n, {}});
        break;
      case 's':
        tokens_.push_back({Kind::Second, n, {}});
        break;
      case 'f':
        tokens_.push_back({Kind::Fraction, n, {}});
        break;
      case 'F':
        tokens_.push_back({Kind::TrimmedFraction, n, {}});
        break;
      case 't':
        tokens_.push_back({Kind::AmPm, n, {}});
        break;
      case 'z':
        tokens_.push_back({Kind::Offset, n, {}});
        break;
      case 'K':
        tokens_.push_back({Kind::Utc, n, {}});
        break;
      default:
        AddLiteral(custom.substr(i, run));
        break;
    }
    i += run;
  }
}

void ZuDateTimeFormat::Append(std::string& out, std::int64_t unixMs) const {
  const Fields f = Split(unixMs);
  for (const Token& t : tokens_) {
    switch (t.kind) {
      case Kind::Literal:
        out += t.literal;
        break;
      case Kind::Year:
        // One or two letters keep the last two digits: 2005 gives 5 for y and 05 for yy. Longer
        // runs give the whole year.
        AppendNumber(out, t.count == 2 ? f.year % 100 : t.count == 1 ? f.year % 100 : f.year, t.count);
        break;
      case Kind::Month:
        // For November, M and MM give 11, MMM gives Nov and longer runs the full name.
        if (t.count >= 3) {
          const std::string_view name = kMonthNames[f.month - 1];
          out += t.count == 3 ? name.substr(0, 3) : name;
        } else {
          AppendNumber(out, f.month, t.count);
        }
        break;
      case Kind::Day:
        if (t.count >= 3) {
          const std::string_view name = kDayNames[f.weekday];
          out += t.count == 3 ? name.substr(0, 3) : name;
        } else {
          AppendNumber(out, f.day, t.count);
        }
        break;
      case Kind::Hour24:
        // Longer runs still pad to two digits, here and for the other clock fields.
        AppendNumber(out, f.hour, t.count > 2 ? 2 : t.count);
        break;
      case Kind::Hour12:
        // Hours 0 and 12 both read 12, and 13 reads 1.
        AppendNumber(out, f.hour % 12 == 0 ? 12 : f.hour % 12, t.count > 2 ? 2 : t.count);
        break;
      case Kind::Minute:
        AppendNumber(out, f.minute, t.count > 2 ? 2 : t.count);
        break;
      case Kind::Second:
        AppendNumber(out, f.second, t.count > 2 ? 2 : t.count);
        break;
      case Kind::Fraction:
      case Kind::TrimmedFraction: {
        // Milliseconds are the finest part known; finer digits are zeros.
        char digits[7] = {'0', '0', '0', '0', '0', '0', '0'};
        digits[0] = static_cast<char>('0' + f.millisecond / 100);
        digits[1] = static_cast<char>('0' + f.millisecond / 10 % 10);
        digits[2] = static_cast<char>('0' + f.millisecond % 10);
        // The cap keeps n inside the array. 42 ms fills it as 0420000, so fff gives 042 and f
        // gives 0, cut and not rounded.
        std::size_t n = static_cast<std::size_t>(t.count > 7 ? 7 : t.count);
        // Zeros are dropped only within the run's length: 500 ms under FFF gives 5, and 0 ms gives
        // nothing.
        if (t.kind == Kind::TrimmedFraction) {
          while (n > 0 && digits[n - 1] == '0') --n;
        }
        out.append(digits, n);
        break;
      }
      case Kind::AmPm:
        out += t.count == 1 ? (f.hour < 12 ? "A" : "P") : (f.hour < 12 ? "AM" : "PM");
        break;
      case Kind::Offset:
        out += t.count == 1 ? "+0" : t.count == 2 ? "+00" : "+00:00";
        break;
      case Kind::Utc:
        out += 'Z';
        break;
    }
  }
}

}  // namespace Zuvanti::Tessel::Core
