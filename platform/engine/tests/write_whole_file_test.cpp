/*
 * Checks that writing a whole file either replaces it completely or, on failure, throws a
 * filesystem error and leaves the folder as it was.
 */
#include "engine/write_whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/file_size_limit.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(WriteWholeFile, ReplacesTheContentAndLeavesNoTemporaryFile) {
  fixtures::TempFolder temp;
  const fs::path file = temp.path() / "data.bin";
  // The zero byte, carriage return and newline at the end would expose a write that stops at a
  // zero or translates line ends.
  const std::string bytes = fixtures::PatternBytes(200000, 3) + std::string("\0\r\n", 3);
  engine::WriteWholeFile(file, "a much longer former content than the next one");
  engine::WriteWholeFile(file, bytes);
  EXPECT_EQ(fixtures::ReadFile(file), bytes);
  engine::WriteWholeFile(file, "");
  EXPECT_EQ(fixtures::ReadFile(file), "");
  // Counts the folder's entries: only the file itself may remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST(WriteWholeFile, AMissingFolderIsTheFileSystemsErrorAndCreatesNothing) {
  fixtures::TempFolder temp;
  try {
    engine::WriteWholeFile(temp.path() / "missing" / "a.txt", "x");
    FAIL() << "no error";
  } catch (const fs::filesystem_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    // The error must name the file the caller asked for.
    EXPECT_EQ(e.path1(), temp.path() / "missing" / "a.txt");
  }
  EXPECT_FALSE(fs::exists(temp.path() / "missing"));
}

TEST(WriteWholeFile, AWriteThatFailsPartWayLeavesTheFormerFileWhole) {
  fixtures::TempFolder temp;
  const fs::path file = temp.path() / "level.json";
  const std::string former = fixtures::PatternBytes(500, 1);
  fixtures::WriteFile(file, former);
  {
    // The limit lies between the former 500 bytes and the new 5000, so the write starts and then
    // fails. It ends with this block, before the file is read back.
    fixtures::FileSizeLimit limit(1000);
    try {
      engine::WriteWholeFile(file, fixtures::PatternBytes(5000, 2));
      FAIL() << "no error";
    } catch (const fs::filesystem_error& e) {
      EXPECT_EQ(e.code(), std::errc::file_too_large);
    }
  }
  EXPECT_EQ(fixtures::ReadFile(file), former);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

}  // namespace
