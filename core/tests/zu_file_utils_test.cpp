#include "core/zu_file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/tests/utils_temp_dir.h"
#include "core/zu_argument_error.h"
#include "engine/application.h"
#include "engine/console.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(ZuFileUtils, GuardedSingleOperations) {
  TempDir dir;
  ZuFileUtils::DeleteFileIfExists(dir / "none.txt");  // nothing to do, no error
  ZuFileUtils::DeleteDirectoryIfExists(dir / "none");
  ZuFileUtils::CreateDirectoryIfNotExists(dir / "a/b/c");
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  ZuFileUtils::CreateParentDirectoriesIfNotExists(dir / "p/q/file.txt");
  EXPECT_TRUE(fs::is_directory(dir / "p/q"));
  EXPECT_THROW(ZuFileUtils::CreateParentDirectoriesIfNotExists("file.txt"), ZuArgumentError);

  TempDir::Write(dir / "a/b/c/f.txt", "x");
  ZuFileUtils::CreateNewDirectory(dir / "a");
  EXPECT_TRUE(fs::is_directory(dir / "a"));
  EXPECT_TRUE(fs::is_empty(dir / "a"));

  TempDir::Write(dir / "d/f1.txt", "1");
  TempDir::Write(dir / "d/sub/f2.txt", "2");
  ZuFileUtils::ClearDirectory(dir / "d");
  EXPECT_TRUE(fs::is_directory(dir / "d"));
  EXPECT_TRUE(fs::is_empty(dir / "d"));
  ZuFileUtils::ClearDirectory(dir / "missing");
  EXPECT_FALSE(fs::exists(dir / "missing"));

  ZuFileUtils::DeleteDirectoryIfExists(dir / "d");
  EXPECT_FALSE(fs::exists(dir / "d"));
  TempDir::Write(dir / "g.txt", "g");
  ZuFileUtils::DeleteFileIfExists(dir / "g.txt");
  EXPECT_FALSE(fs::exists(dir / "g.txt"));
}

TEST(ZuFileUtils, MoveAndCopyFileReplaceTheDestinationAndSkipAMissingSource) {
  TempDir dir;
  TempDir::Write(dir / "src.txt", "new");
  TempDir::Write(dir / "dst.txt", "old");
  ZuFileUtils::CopyFile(dir / "src.txt", dir / "dst.txt");
  EXPECT_EQ(TempDir::Read(dir / "dst.txt"), "new");
  TempDir::Write(dir / "dst.txt", "old");
  ZuFileUtils::MoveFile(dir / "src.txt", dir / "dst.txt");
  EXPECT_EQ(TempDir::Read(dir / "dst.txt"), "new");
  EXPECT_FALSE(fs::exists(dir / "src.txt"));

  ZuFileUtils::MoveFile(dir / "src.txt", dir / "dst.txt");  // source gone: nothing happens
  ZuFileUtils::CopyFile(dir / "src.txt", dir / "dst.txt");
  EXPECT_EQ(TempDir::Read(dir / "dst.txt"), "new");

  TempDir::Write(dir / "src.txt", "s");
  EXPECT_THROW(ZuFileUtils::CopyFile(dir / "src.txt", dir / "no/such/folder/x.txt"), fs::filesystem_error);
}

TEST(ZuFileUtils, MoveDirectoryReplacesOrCreatesTheParent) {
  TempDir dir;
  TempDir::Write(dir / "src/f.txt", "f");
  TempDir::Write(dir / "dst/old.txt", "old");
  ZuFileUtils::MoveDirectory(dir / "src", dir / "dst");
  EXPECT_EQ(TempDir::Read(dir / "dst/f.txt"), "f");
  EXPECT_FALSE(fs::exists(dir / "dst/old.txt"));
  EXPECT_FALSE(fs::exists(dir / "src"));

  ZuFileUtils::MoveDirectory(dir / "dst", dir / "deep/er/moved");
  EXPECT_EQ(TempDir::Read(dir / "deep/er/moved/f.txt"), "f");
}

TEST(ZuFileUtils, CopyDirectoryModes) {
  TempDir dir;
  TempDir::Write(dir / "src/top.txt", "new-top");
  TempDir::Write(dir / "src/sub/deep.txt", "new-deep");

  // MERGE keeps what is there.
  TempDir::Write(dir / "merge/keep.txt", "keep");
  TempDir::Write(dir / "merge/sub/deep.txt", "old-deep");
  ZuFileUtils::CopyDirectory(dir / "src", dir / "merge", ZuFileUtils::CopyMode::MERGE, true, true);
  EXPECT_EQ(TempDir::Read(dir / "merge/keep.txt"), "keep");
  EXPECT_EQ(TempDir::Read(dir / "merge/top.txt"), "new-top");
  EXPECT_EQ(TempDir::Read(dir / "merge/sub/deep.txt"), "new-deep");

  // MERGE without overwrite: deeper levels still overwrite...
  TempDir::Write(dir / "m2/sub/deep.txt", "old-deep");
  ZuFileUtils::CopyDirectory(dir / "src", dir / "m2", ZuFileUtils::CopyMode::MERGE, false, true);
  EXPECT_EQ(TempDir::Read(dir / "m2/sub/deep.txt"), "new-deep");
  // ...but a file at the top level is an error.
  EXPECT_THROW(ZuFileUtils::CopyDirectory(dir / "src", dir / "m2", ZuFileUtils::CopyMode::MERGE, false, true),
               fs::filesystem_error);

  // REPLACE empties the destination first.
  TempDir::Write(dir / "rep/stale.txt", "stale");
  ZuFileUtils::CopyDirectory(dir / "src", dir / "rep", ZuFileUtils::CopyMode::REPLACE, false, false);
  EXPECT_FALSE(fs::exists(dir / "rep/stale.txt"));
  EXPECT_EQ(TempDir::Read(dir / "rep/top.txt"), "new-top");
  EXPECT_FALSE(fs::exists(dir / "rep/sub")) << "not recursive";

  ZuFileUtils::CopyDirectory(dir / "missing", dir / "none", ZuFileUtils::CopyMode::REPLACE, true, true);
  EXPECT_FALSE(fs::exists(dir / "none"));
}

TEST(ZuFileUtils, ReadsDecodeByteOrderMarks) {
  TempDir dir;
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain \xC3\xA9", "plain \xC3\xA9"},
      {"\xEF\xBB\xBFutf8", "utf8"},
      {std::string("\xFF\xFE"
                   "a\0\xE9\0",
                   6),
       "a\xC3\xA9"},
      {std::string("\xFE\xFF\0a\0\xE9", 6), "a\xC3\xA9"},
      {std::string("\xFF\xFE\0\0"
                   "a\0\0\0",
                   8),
       "a"},
  };
  for (const auto& c : cases) {
    TempDir::Write(dir / "t.txt", c.bytes);
    EXPECT_EQ(ZuFileUtils::ReadAllTextIfExists(dir / "t.txt"), c.text);
  }
  EXPECT_EQ(ZuFileUtils::ReadAllTextIfExists(dir / "none.txt"), "");
  EXPECT_FALSE(ZuFileUtils::ReadAllBytesIfExists(dir / "none.bin").has_value());
  TempDir::Write(dir / "b.bin", std::string("\0\1\2", 3));
  EXPECT_EQ(*ZuFileUtils::ReadAllBytesIfExists(dir / "b.bin"), (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST(ZuFileUtils, FileExtensionTestIgnoresCase) {
  const std::vector<std::string> endings{".png", ".jpg"};
  EXPECT_TRUE(ZuFileUtils::IsFileExtensionIn("a/b.JPG", endings));
  EXPECT_TRUE(ZuFileUtils::IsFileExtensionIn("a/b.png", endings));
  EXPECT_FALSE(ZuFileUtils::IsFileExtensionIn("a/b.png.txt", endings));
  EXPECT_FALSE(ZuFileUtils::IsFileExtensionIn("a/b.png", {}));
}

TEST(ZuFileUtils, WritesCreateTheFolderReplaceAtomicallyAndReportSuccess) {
  TempDir dir;
  EXPECT_TRUE(ZuFileUtils::WriteAllText(dir / "new/folder/a.txt", "h\xC3\xA9"));
  EXPECT_EQ(TempDir::Read(dir / "new/folder/a.txt"), "h\xC3\xA9") << "UTF-8 without a byte-order mark";
  EXPECT_TRUE(ZuFileUtils::WriteAllText(dir / "new/folder/a.txt", "second", true));
  EXPECT_EQ(TempDir::Read(dir / "new/folder/a.txt"), "second");
  EXPECT_TRUE(ZuFileUtils::WriteAllBytes(dir / "b.bin", std::vector<std::uint8_t>{1, 2, 0, 3}));
  EXPECT_EQ(TempDir::Read(dir / "b.bin"), std::string("\1\2\0\3", 4));

  EXPECT_TRUE(ZuFileUtils::WriteAllText(dir / "u16.txt", "a\xC3\xA9", ZuFileUtils::TextEncoding::UTF16LE));
  EXPECT_EQ(TempDir::Read(dir / "u16.txt"), std::string("\xFF\xFE"
                                                        "a\0\xE9\0",
                                                        6));
  EXPECT_EQ(ZuFileUtils::ReadAllTextIfExists(dir / "u16.txt"), "a\xC3\xA9");
  EXPECT_TRUE(ZuFileUtils::WriteAllText(dir / "bom.txt", "x", ZuFileUtils::TextEncoding::UTF8WithBOM));
  EXPECT_EQ(TempDir::Read(dir / "bom.txt"), "\xEF\xBB\xBFx");
  EXPECT_TRUE(ZuFileUtils::WriteAllText(dir / "ascii.txt", "a\xC3\xA9", ZuFileUtils::TextEncoding::ASCII));
  EXPECT_EQ(TempDir::Read(dir / "ascii.txt"), "a?");

  // No temporary file is left beside the targets.
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

TEST(ZuFileUtils, FailedWriteReportsFalseLogsAndLeavesFilesIntact) {
  TempDir dir;
  TempDir::Write(dir / "blocker", "old content");
  engine::ConsoleCapture capture(false);
  EXPECT_FALSE(ZuFileUtils::WriteAllText(dir / "blocker/out.txt", "new"));
  EXPECT_FALSE(ZuFileUtils::WriteAllBytes(dir / "blocker/out.bin", std::vector<std::uint8_t>{1}));
  EXPECT_EQ(TempDir::Read(dir / "blocker"), "old content");
  EXPECT_EQ(capture.Count(engine::LogType::Exception) + capture.Count(engine::LogType::Error), 2u);

  // A target that cannot be replaced keeps what it held, and no half-written file stays.
  TempDir::Write(dir / "folder/inner.txt", "inner");
  EXPECT_FALSE(ZuFileUtils::WriteAllText(dir / "folder", "x"));
  EXPECT_EQ(TempDir::Read(dir / "folder/inner.txt"), "inner");
  EXPECT_FALSE(ZuFileUtils::WriteAllText("no-folder-part.txt", "x"));
  EXPECT_FALSE(fs::exists("no-folder-part.txt"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST(ZuFileUtils, MovingOrCopyingOntoItselfKeepsTheSource) {
  TempDir dir;
  TempDir::Write(dir / "f.txt", "file");
  TempDir::Write(dir / "d/inner.txt", "inner");
  ZuFileUtils::MoveFile(dir / "f.txt", dir / "f.txt");
  ZuFileUtils::CopyFile(dir / "f.txt", dir / "./f.txt");
  EXPECT_EQ(TempDir::Read(dir / "f.txt"), "file");
  ZuFileUtils::MoveDirectory(dir / "d", dir / "d/");
  ZuFileUtils::CopyDirectory(dir / "d", dir / "d", ZuFileUtils::CopyMode::REPLACE, true, true);
  EXPECT_EQ(TempDir::Read(dir / "d/inner.txt"), "inner");
}

TEST(ZuFileUtils, FolderIsNotMovedOrCopiedIntoItself) {
  TempDir dir;
  TempDir::Write(dir / "d/inner.txt", "inner");
  TempDir::Write(dir / "d/sub/deep.txt", "deep");
  EXPECT_THROW(ZuFileUtils::MoveDirectory(dir / "d", dir / "d/sub"), fs::filesystem_error);
  EXPECT_THROW(
      ZuFileUtils::CopyDirectory(dir / "d", dir / "d/copy", ZuFileUtils::CopyMode::REPLACE, true, true),
      fs::filesystem_error);
  EXPECT_EQ(TempDir::Read(dir / "d/inner.txt"), "inner");
  EXPECT_EQ(TempDir::Read(dir / "d/sub/deep.txt"), "deep");
  EXPECT_FALSE(fs::exists(dir / "d/copy"));
  // A sibling whose name merely starts with the source's is not inside it.
  ZuFileUtils::CopyDirectory(dir / "d", dir / "d2", ZuFileUtils::CopyMode::MERGE, true, true);
  EXPECT_EQ(TempDir::Read(dir / "d2/sub/deep.txt"), "deep");
}

TEST(ZuFileUtils, RelativePathRules) {
  TempDir dir;
  TempDir::Write(dir / "base/sub/file.txt", "x");
  TempDir::Write(dir / "other/o.txt", "x");
  EXPECT_EQ(ZuFileUtils::GetRelativePath(dir / "base", dir / "base/sub/file.txt", true), "sub/file.txt");
  EXPECT_EQ(ZuFileUtils::GetRelativePath(dir / "base/", dir / "base/sub/file.txt", false), "sub/file.txt");
  EXPECT_EQ(ZuFileUtils::GetRelativePath(dir / "base/sub", dir / "other/o.txt", true), "../../other/o.txt");
  // From a file, the path is taken from the file's folder.
  EXPECT_EQ(ZuFileUtils::GetRelativePath(dir / "base/sub/file.txt", dir / "base/sub/x.txt", true), "x.txt");
  EXPECT_EQ(ZuFileUtils::GetRelativePath(dir / "base/sub/../sub", dir / "base/sub/file.txt", true),
            "file.txt");

  struct Bad {
    std::string base, target, param;
  };
  for (const auto& b : {Bad{"", dir / "x", "relativeTo"}, Bad{dir / "base", "", "path"},
                        Bad{dir / "does-not-exist", dir / "base", "relativeTo"}}) {
    try {
      ZuFileUtils::GetRelativePath(b.base, b.target, true);
      FAIL() << b.base << " -> " << b.target;
    } catch (const ZuArgumentError& e) {
      EXPECT_EQ(e.ParamName(), b.param);
    }
  }
}

TEST(ZuFileUtils, FolderUrlsPerPlatform) {
  using P = engine::RuntimePlatform;
  engine::Application::SetContentPath("/content");
  engine::Application::SetPersistentDataPath("/persist");
  struct Case {
    P platform;
    const char* streaming;
    const char* persistent;
  };
  const Case cases[] = {
      {P::Android, "/content", "file:///persist"},
      {P::IPhonePlayer, "file:///content", "file:///persist"},
      {P::WebGLPlayer, "/content", "/persist"},
      {P::OSXEditor, "file:///content", "file:///persist"},
      {P::WindowsEditor, "file:///content", "file:///persist"},
      {P::LinuxEditor, "/content", "/persist"},
      {P::LinuxPlayer, "/content", "/persist"},
  };
  for (const auto& c : cases) {
    engine::Application::SetPlatform(c.platform);
    SCOPED_TRACE(std::string(engine::ToString(c.platform)));
    EXPECT_EQ(ZuFileUtils::GetStreamingAssetsURL(), c.streaming);
    EXPECT_EQ(ZuFileUtils::GetPersistentDataURL(), c.persistent);
  }
  // A folder URL is well-formed whatever the path holds, and never relative.
  engine::Application::SetPlatform(P::Android);
  engine::Application::SetPersistentDataPath("/data/a b%#");
  EXPECT_EQ(ZuFileUtils::GetPersistentDataURL(), "file:///data/a%20b%25%23");
  engine::Application::SetContentPath("content");
  EXPECT_EQ(ZuFileUtils::GetStreamingAssetsURL(), (std::filesystem::current_path() / "content").string());
  engine::Application::ResetForTests();
}

}  // namespace
}  // namespace ZuFramework
