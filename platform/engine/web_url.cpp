/*
 * Sorts URLs into HTTP, local file or refused, and converts text to and from its escaped forms.
 * ParseWebTarget finds the scheme, and for file URLs also checks the host, cuts off the query and
 * decodes the path. FileUrl goes the other way, from a path to a URL that ParseWebTarget reads
 * back. The functions share no state, and bad input is reported through the return value.
 */
#include "engine/web_url.h"

#include <cctype>

namespace engine {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Length of a leading "scheme:" (without the colon), or 0 when there is none.
std::size_t SchemeLength(std::string_view url) {
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return 0;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return i;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

WebTarget Refuse(std::string reason) {
  WebTarget target;
  target.kind = WebTargetKind::Refused;
  target.reason = std::move(reason);
  return target;
}

}  // namespace

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must exist: "%4" fails here, while "%41" has size 3 and passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexValue(text[i + 1]);
    const int lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const char c = static_cast<char>(hi * 16 + lo);
    // A NUL would cut the path short wherever it is handled as a C string.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
    // Skips the two digits, and the loop skips the "%". Output isn't decoded again, so "%2541"
    // becomes "%41", not "A".
    i += 2;
  }
  return out;
}

std::string PercentEncodePath(std::string_view path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high four bits come first: the byte 0xC3 becomes "%C3".
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
  }
  return out;
}

std::string FormUrlEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // The set differs from that of PercentEncodePath: "/" and "~" are escaped here. So are "&",
    // "=" and "+", which would otherwise split a form or read as a blank.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '*' || c == '(' || c == ')') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
  }
  return out;
}

std::string FileUrl(const std::filesystem::path& path) {
  if (path.empty()) return "file://";  // names no file; every request of it fails
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // If the absolute path can't be found, the path is used as given.
  if (ec) absolute = path;
  std::string text = absolute.lexically_normal().generic_string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return "file://" + PercentEncodePath(text);
}

WebTarget ParseWebTarget(std::string_view url) {
  if (url.empty()) return Refuse("Empty URL");
  if (url.find('\0') != std::string_view::npos) return Refuse("URL contains NUL");
  // A plain path is taken literally: "%20", "?" and "#" in it are part of the file name.
  if (url.front() == '/') {
    WebTarget target;
    target.kind = WebTargetKind::File;
    target.path = std::string(url);
    return target;
  }
  const std::size_t schemeLength = SchemeLength(url);
  if (schemeLength == 0) return Refuse("Relative paths are not allowed: " + std::string(url));
  const std::string scheme = Lower(url.substr(0, schemeLength));
  if (scheme == "http" || scheme == "https") {
    // Only the "://" is checked; the rest of an HTTP URL is left to libcurl.
    if (url.substr(schemeLength, 3) != "://") return Refuse("Malformed URL: " + std::string(url));
    WebTarget target;
    target.kind = WebTargetKind::Http;
    return target;
  }
  if (scheme != "file") return Refuse("Unsupported protocol: " + scheme);
  std::string_view rest = url.substr(schemeLength + 1);
  if (rest.substr(0, 2) != "//") return Refuse("Malformed file URL: " + std::string(url));
  rest.remove_prefix(2);
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return Refuse("File URL without a path: " + std::string(url));
  const std::string host = Lower(rest.substr(0, slash));
  if (!host.empty() && host != "localhost") return Refuse("File URL with a remote host: " + std::string(url));
  std::string_view encoded = rest.substr(slash);
  // A query or fragment is not part of a file's path.
  encoded = encoded.substr(0, encoded.find_first_of("?#"));
  // Decoding comes after the query is cut off, so an escaped "?" stays in the name: "/a%3Fb?x"
  // gives "/a?b".
  auto decoded = PercentDecode(encoded);
  if (!decoded) return Refuse("Malformed escape in file URL: " + std::string(url));
  WebTarget target;
  target.kind = WebTargetKind::File;
  target.path = std::move(*decoded);
  return target;
}

}  // namespace engine
