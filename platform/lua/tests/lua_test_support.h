// Shared by the binding's tests: a temporary script folder installed as the
// file source, with the binding's own scripts on the search path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "lua/file_source.h"

namespace lua::testing {

class ScriptFolder {
 public:
  ScriptFolder() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() /
            ("zu_lua_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root_ / "scripts");
    source_ = std::make_shared<FileSource>();
    source_->AddSearchPath(root_ / "scripts");
    source_->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
    FileSource::SetCurrent(source_);
  }
  ~ScriptFolder() {
    FileSource::SetCurrent(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Writes a script under the search path ("Game/Util.lua").
  void Write(const std::string& name, const std::string& text) const {
    WriteAt(root_ / "scripts" / name, text);
  }
  static void WriteAt(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  const std::filesystem::path& root() const { return root_; }
  FileSource& source() const { return *source_; }

 private:
  std::filesystem::path root_;
  std::shared_ptr<FileSource> source_;
};

}  // namespace lua::testing
