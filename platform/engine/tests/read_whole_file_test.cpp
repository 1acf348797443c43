#include "engine/read_whole_file.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/temp_folder.h"

namespace {

TEST(ReadWholeFile, GivesEveryByteOfABinaryFile) {
  fixtures::TempFolder temp;
  const std::string bytes = fixtures::PatternBytes(300000, 7) + std::string("\0\r\n\xff", 4);
  fixtures::WriteFile(temp.path() / "data.bin", bytes);
  EXPECT_EQ(engine::ReadWholeFile(temp.path() / "data.bin"), bytes);
}

TEST(ReadWholeFile, EmptyFileIsAnEmptyStringAndAMissingOneIsNothing) {
  fixtures::TempFolder temp;
  fixtures::WriteFile(temp.path() / "empty.txt", "");
  EXPECT_EQ(engine::ReadWholeFile(temp.path() / "empty.txt"), std::string());
  EXPECT_EQ(engine::ReadWholeFile(temp.path() / "missing.txt"), std::nullopt);
}

}  // namespace
