// Shared by the binding's tests: a temporary script folder installed as the
// file source, with the binding's own scripts on the search path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fixtures/temp_folder.h"
#include "lua/file_source.h"

namespace lua::testing {

class ScriptFolder {
 public:
  ScriptFolder() {
    std::filesystem::create_directories(root() / "scripts");
    source_ = std::make_shared<FileSource>();
    source_->AddSearchPath(root() / "scripts");
    source_->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
    FileSource::SetCurrent(source_);
  }
  ~ScriptFolder() { FileSource::SetCurrent(nullptr); }
  // Writes a script under the search path ("Game/Util.lua").
  void Write(const std::string& name, const std::string& text) const {
    WriteAt(root() / "scripts" / name, text);
  }
  static void WriteAt(const std::filesystem::path& path, const std::string& text) {
    fixtures::WriteFile(path, text);
  }
  const std::filesystem::path& root() const { return folder_.path(); }
  FileSource& source() const { return *source_; }

 private:
  fixtures::TempFolder folder_;
  std::shared_ptr<FileSource> source_;
};

}  // namespace lua::testing
