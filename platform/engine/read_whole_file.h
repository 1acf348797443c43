// Reads a whole file into memory, bytes as they are on disk.
//
//   if (auto bytes = engine::ReadWholeFile(path)) Use(*bytes);
//   else ReportUnreadable(path);
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Nothing when the file cannot be opened or a read fails part-way; an empty
// file gives an empty string.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace engine
