#include "editor/json_file_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "editor/json_to_lua.h"
#include "engine/application.h"
#include "engine/read_whole_file.h"
#include "engine/write_whole_file.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework::Editor {

namespace fs = std::filesystem;

std::unique_ptr<JsonFileUtils> JsonFileUtils::_instance;

namespace {

// A write error becomes a general error with the same message.
void WriteText(const std::string& path, const std::string& text) {
  try {
    engine::WriteWholeFile(path, text);
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace

std::string EditorFiles::Level(int level) {
  return "Levels/Level_" + std::to_string(level) + ".json";
}

std::string EditorFiles::TemplatePrivate(int level) {
  return "Templates/TemplatePrivate" + std::to_string(level) + ".json";
}

JsonFileUtils* JsonFileUtils::Instance() {
  ZU_DCHECK_MAIN_THREAD();
  if (!_instance) {
    _instance.reset(new JsonFileUtils());
    _instance->Init();
  }
  return _instance.get();
}

void JsonFileUtils::ResetForTests() {
  _instance.reset();
}

void JsonFileUtils::Init() {
  const fs::path data = engine::Application::dataPath();
  folderPath = (data / folderName).string();
  folderLuaPath = (data / folderLuaName).string();
}

std::string JsonFileUtils::DataPath(std::string_view fileName) const {
  return (fs::path(folderPath) / fileName).string();
}

std::string JsonFileUtils::LuaPathFor(std::string_view fileName) const {
  fs::path path = fs::path(folderLuaPath) / fileName;
  if (path.extension() == ".json") path.replace_extension(".lua");
  return path.string();
}

std::string JsonFileUtils::ReadText(const std::string& path) {
  std::optional<std::string> text = engine::ReadWholeFile(path);
  if (!text) throw std::runtime_error("cannot read " + path);
  std::erase(*text, '\r');
  return std::move(*text);
}

void JsonFileUtils::SaveData(std::string_view fileName, const std::string& content, bool saveToLua) {
  const std::string path = DataPath(fileName);
  CheckFilePath(path);
  WriteText(path, content);
  if (saveToLua) SaveDataToLua(LuaPathFor(fileName), content);
}

void JsonFileUtils::SaveDataToLua(const std::string& filePath, const std::string& content) {
  // Converted first, so that a text that is not JSON leaves no file behind.
  const std::string lua = JsonToLua::BCConvertToLua(content);
  CheckFilePath(filePath);
  WriteText(filePath, lua);
}

void JsonFileUtils::CheckFilePath(const std::string& filePath) {
  if (!fs::exists(folderPath)) fs::create_directories(folderPath);
  if (fs::exists(filePath)) return;
  const int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw fs::filesystem_error("cannot create the file", filePath,
                               std::error_code(errno, std::generic_category()));
  }
  ::close(fd);
}

bool JsonFileUtils::IsDataFileExists(std::string_view fileName) const {
  std::error_code ignored;
  return fs::exists(DataPath(fileName), ignored);
}

}  // namespace ZuFramework::Editor
