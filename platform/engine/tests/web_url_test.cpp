/*
 * Checks how request targets are sorted into HTTP, file and refused, and how paths and form text
 * are encoded and decoded. Each table row is parsed or encoded by itself, with no shared state,
 * and the round-trip test ties two functions together: what FileUrl writes, ParseWebTarget must
 * read back.
 */
#include "engine/web_url.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <filesystem>
#include <string>

namespace engine {
namespace {

TEST(WebUrlTest, ClassifiesUrlsAndDecodesFilePaths) {
  struct Case {
    const char* url;
    WebTargetKind kind;
    const char* path;
  };
  // Schemes match in any case, and a query or fragment is dropped from a file path. A zero byte or
  // a cut-off escape such as "%4" refuses the whole URL instead of passing on part of it.
  const Case cases[] = {
      {"http://127.0.0.1:80/a", WebTargetKind::Http, ""},
      {"HTTPS://host/a", WebTargetKind::Http, ""},
      {"file:///data/a%20b%23c.txt", WebTargetKind::File, "/data/a b#c.txt"},
      {"file://localhost/data/x.txt", WebTargetKind::File, "/data/x.txt"},
      {"file:///data/x.txt?query#frag", WebTargetKind::File, "/data/x.txt"},
      {"/abs/path.txt", WebTargetKind::File, "/abs/path.txt"},
      {"relative/path.txt", WebTargetKind::Refused, ""},
      {"./here.txt", WebTargetKind::Refused, ""},
      {"", WebTargetKind::Refused, ""},
      {"file://remote/data/x.txt", WebTargetKind::Refused, ""},
      {"file:///data/%00x", WebTargetKind::Refused, ""},
      {"file:///data/%4", WebTargetKind::Refused, ""},
      {"http:/missing-slash", WebTargetKind::Refused, ""},
      {"gopher://host/", WebTargetKind::Refused, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const WebTarget target = ParseWebTarget(c.url);
    EXPECT_EQ(target.kind, c.kind);
    // The path is compared for files only; in the other rows the empty path is just a filler.
    if (c.kind == WebTargetKind::File) {
      EXPECT_EQ(target.path, c.path);
    }
    if (c.kind == WebTargetKind::Refused) {
      EXPECT_FALSE(target.reason.empty());
    }
  }
}

TEST(WebUrlTest, FileUrlOfAPathReadsBackAsItsAbsolutePath) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  // Relative paths are resolved against the working directory and normalised, so "./a/../b"
  // becomes "b" beneath it, and a trailing slash is lost. In the first row the % must itself be
  // escaped, or "%d?" would read as a broken escape, and the + must not turn into a space.
  const struct {
    std::filesystem::path path;
    std::filesystem::path expected;
  } cases[] = {
      {"/data/a b#c%d?e+f.txt", "/data/a b#c%d?e+f.txt"},
      {"/data/folder/", "/data/folder"},
      {"zu-data/Config", cwd / "zu-data/Config"},
      {"./a/../b", cwd / "b"},
  };
  for (const auto& c : cases) {
    const std::string url = FileUrl(c.path);
    SCOPED_TRACE(c.path.string() + " -> " + url);
    // The third slash is the start of the absolute path, which leaves the host empty.
    EXPECT_TRUE(url.starts_with("file:///"));
    const WebTarget target = ParseWebTarget(url);
    ASSERT_EQ(target.kind, WebTargetKind::File) << target.reason;
    EXPECT_EQ(target.path, c.expected.string());
  }
}

TEST(WebUrlTest, FormUrlEncodeKeepsTheUnreservedSetAndEscapesEveryOtherByteInUpperCase) {
  // Because a space becomes +, a real + has to become %2B. The explicit length 2 in the last row
  // keeps the leading zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a b&c", "a+b%26c"},
      {"AZaz09-_.!*()", "AZaz09-_.!*()"},
      {"~'<>=+/?%#", "%7E%27%3C%3E%3D%2B%2F%3F%25%23"},
      {"\xE5\xBC\xA0\n", "%E5%BC%A0%0A"},
      {std::string("\0x", 2), "%00x"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(FormUrlEncode(text), encoded) << text;
}

// Lower-case hex digits are accepted. A broken escape or an encoded zero byte gives no value at
// all, not a partly decoded string.
TEST(WebUrlTest, PercentDecode) {
  EXPECT_EQ(PercentDecode("a%20b%2fc"), "a b/c");
  EXPECT_EQ(PercentDecode("plain"), "plain");
  EXPECT_EQ(PercentDecode("%"), std::nullopt);
  EXPECT_EQ(PercentDecode("%G1"), std::nullopt);
  EXPECT_EQ(PercentDecode("%00"), std::nullopt);
}

}  // namespace
}  // namespace engine
