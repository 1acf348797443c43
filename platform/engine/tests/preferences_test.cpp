#include "engine/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "engine/console.h"
#include "engine/engine.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::Preferences;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.path();
    Preferences::ResetForTests();
    Start();
  }
  void TearDown() override {
    engine_.reset();
    Preferences::ResetForTests();
  }
  // A new engine on the same folder, as after the application restarted. It
  // lives in the same storage as the old one, so it even has its address.
  void Restart() {
    engine_.reset();
    Start();
  }
  void Start() {
    engine::EngineOptions options;
    options.persistentDataPath = dir_;
    engine_.emplace(options);
  }
  fs::path File() const { return dir_ / Preferences::kFileName; }

  fixtures::TempFolder folder_;
  fs::path dir_;
  std::optional<engine::Engine> engine_;
};

TEST_F(PreferencesTest, ReadsBackTypedValuesAndWrongTypeGivesTheTypeDefault) {
  Preferences::SetInt("int", 42);
  Preferences::SetFloat("float", 1.5f);
  Preferences::SetString("string", "text");

  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  const Case cases[] = {
      {"int", 42, 0.0f, ""},
      {"float", 0, 1.5f, ""},
      {"string", 0, 0.0f, "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Preferences::GetInt(c.key, 7), c.asInt);
    EXPECT_EQ(Preferences::GetFloat(c.key, 7.0f), c.asFloat);
    EXPECT_EQ(Preferences::GetString(c.key, "seven"), c.asString);
  }
  // A missing key gives the caller's default.
  EXPECT_EQ(Preferences::GetInt("missing", 7), 7);
  EXPECT_EQ(Preferences::GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(Preferences::GetString("missing", "dflt"), "dflt");
  // A set changes the type too.
  Preferences::SetString("int", "now text");
  EXPECT_EQ(Preferences::GetInt("int", 7), 0);
  EXPECT_EQ(Preferences::GetString("int"), "now text");
}

TEST_F(PreferencesTest, HasDeleteAndDeleteAll) {
  Preferences::SetInt("a", 1);
  Preferences::SetInt("b", 2);
  EXPECT_TRUE(Preferences::HasKey("a"));
  Preferences::DeleteKey("a");
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_TRUE(Preferences::HasKey("b"));
  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("b"));
}

TEST_F(PreferencesTest, SurvivesRestartAfterSaveAndOnlyAfterSave) {
  Preferences::SetInt("saved", 1);
  Preferences::SetString("binary", std::string("a\0b\nc", 5));
  ASSERT_TRUE(Preferences::Save());
  Preferences::SetInt("unsaved", 2);
  Preferences::SetInt("saved", 3);
  Restart();
  EXPECT_EQ(Preferences::GetInt("saved"), 1);
  EXPECT_EQ(Preferences::GetString("binary"), std::string("a\0b\nc", 5));
  EXPECT_FALSE(Preferences::HasKey("unsaved"));

  Preferences::DeleteKey("saved");
  Restart();
  EXPECT_TRUE(Preferences::HasKey("saved"));  // the deletion was not saved either
}

TEST_F(PreferencesTest, SavedWhenTheApplicationPauses) {
  Preferences::SetFloat("volume", 0.25f);
  EXPECT_FALSE(fs::exists(File()));
  engine_->SimulatePause(true);
  EXPECT_TRUE(fs::exists(File()));
  Restart();
  EXPECT_EQ(Preferences::GetFloat("volume"), 0.25f);
}

TEST_F(PreferencesTest, SavedWhenTheApplicationQuits) {
  Preferences::SetString("lang", "German");
  engine_->Quit();
  Restart();
  EXPECT_EQ(Preferences::GetString("lang"), "German");
}

TEST_F(PreferencesTest, TruncatedTemporaryFileFromACrashIsIgnored) {
  Preferences::SetInt("version", 1);
  ASSERT_TRUE(Preferences::Save());
  const std::string good = ReadAll(File());
  // A crash between writing the temporary file and renaming it leaves a
  // short temporary file beside the last good one.
  Preferences::SetInt("version", 2);
  Preferences::SetString("extra", "x");
  ASSERT_TRUE(Preferences::Save());
  const std::string newer = ReadAll(File());
  WriteAll(File(), good);
  WriteAll(fs::path(File().string() + ".tmp"), newer.substr(0, newer.size() / 2));

  engine::ConsoleCapture console(false);
  Restart();
  EXPECT_EQ(Preferences::GetInt("version"), 1);
  EXPECT_FALSE(Preferences::HasKey("extra"));
  EXPECT_EQ(console.Count(engine::LogType::Error), 0u);

  Preferences::SetInt("version", 3);
  ASSERT_TRUE(Preferences::Save());
  Restart();
  EXPECT_EQ(Preferences::GetInt("version"), 3);
}

TEST_F(PreferencesTest, DamagedFileIsReportedKeptAsideAndNotUsed) {
  Preferences::SetInt("k", 1);
  ASSERT_TRUE(Preferences::Save());
  const std::string good = ReadAll(File());
  WriteAll(File(), good.substr(0, good.size() - 3));

  engine::ConsoleCapture console(false);
  Restart();
  EXPECT_FALSE(Preferences::HasKey("k"));
  EXPECT_TRUE(console.Contains(engine::LogType::Error, "unreadable"));
  EXPECT_TRUE(fs::exists(File().string() + ".damaged"));
  EXPECT_FALSE(fs::exists(File()));

  // A second damaged file is kept beside the first, which stays as it was.
  const std::string first = ReadAll(File().string() + ".damaged");
  WriteAll(File(), "not a preferences file");
  Restart();
  EXPECT_FALSE(Preferences::HasKey("k"));  // the first use loads the file
  EXPECT_EQ(ReadAll(File().string() + ".damaged"), first);
  EXPECT_EQ(ReadAll(File().string() + ".damaged.2"), "not a preferences file");
}

TEST(PreferencesWithoutFolder, SaveFailsWithAnErrorAndKeepsTheValues) {
  Preferences::ResetForTests();
  engine::Engine e;
  engine::ConsoleCapture console(false);
  Preferences::SetInt("k", 5);
  EXPECT_FALSE(Preferences::Save());
  EXPECT_TRUE(console.Contains(engine::LogType::Error, "no persistent data folder"));
  EXPECT_EQ(Preferences::GetInt("k"), 5);
  Preferences::ResetForTests();
}

}  // namespace
