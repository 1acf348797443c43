#include "assetpkg/file_list.h"

#include <gtest/gtest.h>

#include "assetpkg/content_hash.h"

namespace assetpkg {
namespace {

const std::string kHash = "0123456789abcdef0123456789ABCDEF";

TEST(FileListTest, ReadsLinesWithCrLfAndBlankLinesAndKeepsOrder) {
  FileList list = FileList::Parse("b/x.lua|" + kHash + "|12\r\n\r\na.lua|" + kHash + "|0\n");
  ASSERT_EQ(list.entries().size(), 2u);
  EXPECT_EQ(list.entries()[0].name, "b/x.lua");
  EXPECT_EQ(list.entries()[0].size, 12u);
  EXPECT_EQ(list.entries()[0].hash, "0123456789abcdef0123456789abcdef");
  EXPECT_NE(list.Find("a.lua"), nullptr);
  EXPECT_EQ(FileList::Parse(list.ToText()).entries(), list.entries());
}

TEST(FileListTest, RefusesNamesThatLeaveTheFolderAndMalformedLines) {
  const std::string bad[] = {
      "../x|" + kHash + "|1",
      "a/../../x|" + kHash + "|1",
      "/etc/passwd|" + kHash + "|1",
      "a\\b|" + kHash + "|1",
      "a//b|" + kHash + "|1",
      "./a|" + kHash + "|1",
      "c:x|" + kHash + "|1",
      "a|" + kHash,
      "a|nothex|1",
      "a|" + kHash + "|-1",
      "a|" + kHash + "|1|extra",
      "a|" + kHash + "|1\na|" + kHash + "|2",
  };
  for (const auto& text : bad) {
    EXPECT_THROW(FileList::Parse(text), FileListError) << text;
  }
}

TEST(FileListTest, SafePaths) {
  EXPECT_TRUE(IsSafeRelativePath("ZuMain/zu_main.lua"));
  EXPECT_TRUE(IsSafeRelativePath("a..b/c"));
  EXPECT_FALSE(IsSafeRelativePath(""));
  EXPECT_FALSE(IsSafeRelativePath("a/"));
  EXPECT_FALSE(IsSafeRelativePath(".."));
}

TEST(ContentHashTest, IsMd5InLowerCaseHex) {
  EXPECT_EQ(ContentHash(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(ContentHash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(SameHash("900150983CD24FB0D6963F7D28E17F72", ContentHash("abc")));
}

}  // namespace
}  // namespace assetpkg
