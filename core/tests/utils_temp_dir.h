// A fresh temporary folder per test, removed afterwards; paths inside it come
// back as strings, the form the utilities take.
//
//   TempDir dir;
//   TempDir::Write(dir / "a/b.txt", "x");
#pragma once

#include <filesystem>
#include <string>

#include "fixtures/temp_folder.h"

namespace ZuFramework::testing {

class TempDir {
 public:
  const std::filesystem::path& path() const { return folder_.path(); }
  std::string operator/(const std::string& rel) const { return (folder_.path() / rel).string(); }

  // Creates missing parent folders.
  static void Write(const std::string& file, const std::string& content) {
    fixtures::WriteFile(file, content);
  }
  static std::string Read(const std::string& file) { return fixtures::ReadFile(file); }

 private:
  fixtures::TempFolder folder_;
};

}  // namespace ZuFramework::testing
