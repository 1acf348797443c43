// The engine's preferences store: typed int, float and string values by key,
// kept in one file in the persistent data folder.
//
//   engine::Preferences::SetInt("Patch.Version", 3);
//   int v = engine::Preferences::GetInt("Patch.Version");      // 3
//   float f = engine::Preferences::GetFloat("Patch.Version");  // 0: wrong type reads the type's default
//   engine::Preferences::Save();                               // temporary file, then rename
//
// The store belongs to the current engine: it loads the engine's file on first
// use, saves when the application pauses and when it quits (after every
// component had its callback), and forgets its memory when the engine goes
// away, so a new engine on the same folder sees only what was saved. Without
// an engine it works in memory and cannot save. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Engine;

class Preferences {
 public:
  // The store's file in the persistent data folder.
  static constexpr const char* kFileName = "prefs.bin";

  // A missing key gives the caller's default; a key holding another type
  // gives that type's default (0, 0, "").
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});

  // A set replaces the key's value and its type.
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the file when something changed since the last save. False, with
  // an error on the console, when there is no persistent data folder or the
  // file cannot be written; the values stay in memory either way.
  static bool Save();

  // The file of the current engine; empty without one or without a folder.
  static std::filesystem::path FilePath();

  // Forgets everything in memory and the engine it belonged to; for tests.
  static void ResetForTests();

  // Lets go of `engine` if the store belongs to it (run as the engine is
  // disposed); unsaved changes are lost, as in a killed process.
  static void Detach(Engine& engine);
};

}  // namespace engine
