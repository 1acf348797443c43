// Replaces a whole file so that a reader, or a crash, sees either the former
// content or the whole new one, never a cut file.
//
//   engine::WriteWholeFile(folder / "LevelList.json", text);   // throws on failure
//
// The bytes go to a temporary file beside the target, which is flushed to the
// disk and renamed over the target. Missing folders are not created. Every
// failure is std::filesystem::filesystem_error with the system's error code;
// the temporary file is removed and the target is left as it was.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace engine
