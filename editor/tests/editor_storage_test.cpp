/*
 * Checks how JsonFileUtils reads and saves the editor's JSON files, with an optional Lua copy in a
 * second folder tree. The tests put raw text into a temporary data folder, call ReadData or
 * SaveData, and compare the files and the exact exception types. SaveData writes the JSON file
 * before it converts the text and writes the Lua copy, so several tests look at what is on disk
 * after one of these steps fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <typeinfo>

#include "editor/json_file_utils.h"
#include "editor/json_to_lua.h"
#include "editor/level_list.h"
#include "editor/spawn_data.h"
#include "editor_test_support.h"
#include "fixtures/file_size_limit.h"
#include "fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework::Editor;
using editor_testing::EditorFolder;
using editor_testing::EditorTest;

// Saved files are compared with this text character for character, so its layout counts. Its line
// breaks also give the CR-LF case something to change.
constexpr const char* kListText = R"({
    "fileName": "LevelList.json",
    "lvList": [
        "Level 1"
    ],
    "curLevelIdx": 0
})";

class StorageTest : public EditorTest {
 protected:
  JsonFileUtils& files() { return *JsonFileUtils::Instance(); }
};

TEST_F(StorageTest, FoldersLieUnderTheDataFolder) {
  EXPECT_EQ(fs::path(files().folderPath), folder_.json());
  EXPECT_EQ(fs::path(files().folderLuaPath), folder_.lua());
  EXPECT_FALSE(files().IsDataFileExists("LevelList.json"));
  fixtures::WriteFile(folder_.json() / "LevelList.json", kListText);
  // The name is relative to the JSON folder, as it is for ReadData and SaveData.
  EXPECT_TRUE(files().IsDataFileExists("LevelList.json"));
}

// Text made only of carriage returns becomes empty and reads as none, not as a parse error.
TEST_F(StorageTest, CarriageReturnsAreDroppedBeforeParsing) {
  struct Case {
    const char* name;
    std::string text;
    bool some;
  } cases[] = {
      {"only carriage returns", "\r\r\r", false},
      {"LF", kListText, true},
      {"CR-LF",
       [] {
         std::string crlf;
         for (char c : std::string(kListText)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::WriteFile(folder_.json() / "LevelList.json", c.text);
    const std::optional<LevelList> list = files().ReadData<LevelList>("LevelList.json");
    ASSERT_EQ(list.has_value(), c.some);
    // An empty optional must not be dereferenced by the checks below.
    if (!c.some) continue;
    EXPECT_EQ(list->fileName, "LevelList.json");
    EXPECT_EQ(list->lvList, std::vector<std::string>{"Level 1"});
    EXPECT_EQ(list->curLevelIdx, 0);
  }
}

// The file left behind is empty, and empty text reads as none as well, so a second read gives the
// same result.
TEST_F(StorageTest, AMissingFileReadsAsNoneAndLeavesAnEmptyFile) {
  EXPECT_FALSE(files().ReadData<SpawnActive>("Spawn/SpawnActive.json").has_value());
  ASSERT_TRUE(fs::exists(folder_.json() / "Spawn/SpawnActive.json"));
  EXPECT_EQ(fs::file_size(folder_.json() / "Spawn/SpawnActive.json"), 0u);
}

TEST(StorageFolders, AMissingJsonRootIsCreatedButNoOtherFolder) {
  engine::ConsoleCapture console(false);
  EditorFolder folder(false);
  // The read creates the JSON root, then the empty file in it.
  EXPECT_FALSE(JsonFileUtils::Instance()->ReadData<LevelList>("LevelList.json").has_value());
  EXPECT_TRUE(fs::exists(folder.json() / "LevelList.json"));

  // A file in a sub-folder that is missing: the file system's error, unconverted.
  for (const char* name : {"Spawn/SpawnActive.json", "Levels/Level_1.json"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(JsonFileUtils::Instance()->ReadData<SpawnActive>(name), fs::filesystem_error);
    EXPECT_THROW(JsonFileUtils::Instance()->SaveData(name, "{}", false), fs::filesystem_error);
  }
  // The failed calls above must not have made the folder on their way.
  EXPECT_FALSE(fs::exists(folder.json() / "Spawn"));
  EXPECT_FALSE(fs::exists(folder.lua()));

  // The Lua folder missing: the JSON file is written, its Lua copy is not.
  EXPECT_THROW(JsonFileUtils::Instance()->SaveData("LevelList.json", kListText, true), fs::filesystem_error);
  EXPECT_EQ(fixtures::ReadFile(folder.json() / "LevelList.json"), kListText);
  EXPECT_FALSE(fs::exists(folder.lua()));
}

TEST_F(StorageTest, AReadErrorCarriesOnlyTheFirstErrorsMessage) {
  // 4294967296 is 2 to the power 32; cut to 32 bits it would pass as 0, so it has to be refused by
  // range.
  struct Case {
    const char* name;
    const char* text;
    const char* inMessage;
  } cases[] = {
      {"not JSON", "{\"fileName\": ", "parse error"},
      {"a member of the wrong type", R"({"curLevelIdx": "3"})", "curLevelIdx"},
      {"a number outside 32 bits", R"({"curLevelIdx": 4294967296})", "curLevelIdx"},
      {"not a record", R"(["LevelList.json"])", "JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::WriteFile(folder_.json() / "LevelList.json", c.text);
    try {
      files().ReadData<LevelList>("LevelList.json");
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      // typeid looks at the thrown object's own type, so the JSON library's exception or any
      // subclass of runtime_error would fail here.
      EXPECT_EQ(typeid(e), typeid(std::runtime_error));
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
    }
  }
  // The parse error's own message, nothing added.
  fixtures::WriteFile(folder_.json() / "LevelList.json", "{\"fileName\": ");
  // The expected wording is taken from the parser itself, so the test does not depend on how the
  // library phrases it.
  std::string original;
  try {
    const Json never = Json::parse("{\"fileName\": ");
    ADD_FAILURE() << never.dump();
  } catch (const std::exception& e) {
    original = e.what();
  }
  try {
    files().ReadData<LevelList>("LevelList.json");
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), original);
  }
}

TEST_F(StorageTest, SavingWithALuaCopyChangesOnlyTheExtension) {
  struct Case {
    const char* fileName;
    const char* luaName;
  } cases[] = {
      {"LevelList.json", "LevelList.lua"},
      {"Levels/Level_3.json", "Levels/Level_3.lua"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    files().SaveData(c.fileName, kListText, true);
    EXPECT_EQ(fixtures::ReadFile(folder_.json() / c.fileName), kListText);
    // The expected text comes from the same converter, so this checks the path and the copy, not
    // the conversion rules.
    EXPECT_EQ(fixtures::ReadFile(folder_.lua() / c.luaName), JsonToLua::BCConvertJsonArray(kListText));
  }
  files().SaveData("Spawn/SpawnActive.json", "{}", false);
  EXPECT_EQ(fixtures::ReadFile(folder_.json() / "Spawn/SpawnActive.json"), "{}");
  EXPECT_FALSE(fs::exists(folder_.lua() / "Spawn"));
}

// The data folder's own name contains ".json". Replacing that text anywhere in the path would
// change the folder, so only the extension at the end may become ".lua".
TEST(StorageFolders, ADataFolderNamedLikeAJsonFileKeepsItsName) {
  engine::ConsoleCapture console(false);
  EditorFolder folder(true, "a.json");
  JsonFileUtils::Instance()->SaveData("Levels/Level_3.json", kListText, true);
  EXPECT_TRUE(fs::exists(folder.lua() / "Levels/Level_3.lua"));
  EXPECT_EQ(fs::path(JsonFileUtils::Instance()->LuaPathFor("Levels/Level_3.json")),
            folder.data() / "Scripts/Lua/Game/LevelDatas/Levels/Level_3.lua");
}

TEST_F(StorageTest, TextThatIsNotJsonWritesNoLuaFile) {
  // The JSON file is written without being parsed. The conversion then throws before a Lua file is
  // made.
  EXPECT_THROW(files().SaveData("LevelList.json", "{\"lvList\": [", true), std::invalid_argument);
  EXPECT_EQ(fixtures::ReadFile(folder_.json() / "LevelList.json"), "{\"lvList\": [");
  EXPECT_FALSE(fs::exists(folder_.lua() / "LevelList.lua"));
}

TEST_F(StorageTest, AFailedWriteLeavesTheFormerFileWhole) {
  files().SaveData("LevelList.json", kListText, true);
  const std::string formerLua = fixtures::ReadFile(folder_.lua() / "LevelList.lua");
  // 4004 bytes, well over the limit of 1000 set below, while kListText fits under it.
  const std::string big = "[\"" + std::string(4000, 'x') + "\"]";
  {
    // The limit lasts for this block only, so the checks that follow run without it.
    fixtures::FileSizeLimit limit(1000);
    try {
      files().SaveData("LevelList.json", big, true);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(typeid(e), typeid(std::runtime_error));
      EXPECT_NE(std::string(e.what()).find("File too large"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(fixtures::ReadFile(folder_.json() / "LevelList.json"), kListText);
  // The JSON write fails first, so the Lua copy still matches the former JSON file.
  EXPECT_EQ(fixtures::ReadFile(folder_.lua() / "LevelList.lua"), formerLua);
  // Nothing is left beside the targets.
  for (const fs::path& dir : {folder_.json(), folder_.lua()}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      // A leftover such as LevelList.json.tmp would have the stem "LevelList.json" and fail;
      // folders are let through.
      EXPECT_TRUE(entry.is_directory() || entry.path().stem() == "LevelList") << entry.path();
    }
  }
}

}  // namespace
