// URL helpers shared by web requests and the download cache.
//
//   auto target = engine::ParseWebTarget("file:///data/a%20b.txt");
//   // target.kind == WebTargetKind::File, target.path == "/data/a b.txt"
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The value of one hexadecimal digit of either case, or -1 for any other character.
int HexValue(char c);

// Decodes %XX escapes. Nothing when an escape is malformed or decodes to NUL.
std::optional<std::string> PercentDecode(std::string_view text);

enum class WebTargetKind {
  Http,     // http:// or https://, fetched over the network
  File,     // file:// URL or absolute path; path holds the decoded file path
  Refused,  // relative path, unknown scheme or malformed URL; reason says why
};

struct WebTarget {
  WebTargetKind kind = WebTargetKind::Refused;
  std::string path;    // for File
  std::string reason;  // for Refused
};

// file:// URLs take an empty host or "localhost" and an absolute, percent-encoded path.
WebTarget ParseWebTarget(std::string_view url);

// Every byte outside A-Z a-z 0-9 - . _ ~ / as a %XX escape, so that a path
// holding spaces, "%", "#" or "?" survives a URL.
std::string PercentEncodePath(std::string_view path);

// Form-URL encoding of one value (application/x-www-form-urlencoded): a blank
// is "+", letters, digits and - _ . ! * ( ) stay, every other byte is "%" and
// two upper-case hex digits, so UTF-8 text is escaped byte by byte.
std::string FormUrlEncode(std::string_view text);

// The file:// URL of a path: absolute (a relative path is taken from the
// working folder), "/"-separated, percent-encoded, without a trailing "/".
// ParseWebTarget gives the absolute path back. An empty path gives "file://".
std::string FileUrl(const std::filesystem::path& path);

}  // namespace engine
