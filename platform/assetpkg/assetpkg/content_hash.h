// Content hashes of the asset package: MD5, written as 32 lower-case
// hexadecimal digits.
//
//   std::string hex = assetpkg::ContentHash(bytes);
//   std::optional<std::string> fileHex = assetpkg::FileContentHash(path);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace assetpkg {

std::string ContentHash(std::string_view bytes);
// Nothing when the file cannot be read.
std::optional<std::string> FileContentHash(const std::filesystem::path& file);
// Hashes compare without regard to case.
bool SameHash(std::string_view a, std::string_view b);

}  // namespace assetpkg
