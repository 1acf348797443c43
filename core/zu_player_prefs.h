// ZuPlayerPrefs: the framework's write-behind cache over the engine's
// preferences store. Reads are served from memory after a key's first read;
// changes are held and written by a per-frame flush once no change has come
// for 60 frames, at most six writes between two frame waits.
//
//   ZuPlayerPrefs::SetInt("Sound.Volume", 7);      // pending; GetInt reads 7 at once
//   int v = ZuPlayerPrefs::GetInt("Sound.Volume");
//   ZuPlayerPrefs::Save();                         // everything pending now, then the store's save
//
// Pending changes are also written when the application pauses or quits,
// before the engine's store saves itself. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/zu_invalid_cast_error.h"
#include "engine/routine.h"

namespace ZuFramework {

class ZuPlayerPrefs {
 public:
  static constexpr int FLUSH_DELAY_FRAMES = 60;
  static constexpr int MAX_EXEC_PER_FRAME = 6;

  // A key holding another type than the getter's is a ZuInvalidCastError
  // (nothing changes).
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});

  // Return the value set.
  static int SetInt(std::string_view key, int value);
  static float SetFloat(std::string_view key, float value);
  static std::string SetString(std::string_view key, std::string_view value);

  static void DeleteKey(std::string_view key);
  static bool HasKey(std::string_view key);
  // Empties the engine's store and the cache at once; pending changes are dropped.
  static void DeleteAll();
  // Writes every pending change, then asks the engine's store to save;
  // nothing at all when nothing is pending.
  static void Save();

  // How many changes wait for the flush; whether a flush task runs.
  static std::size_t PendingCount();
  static bool IsFlushScheduled();

  // Forgets the cache, the pending changes and the flush task; for tests
  // (as a new process would start).
  static void ResetForTests();

 private:
  static void ScheduleFlushTask();
  static engine::Routine DoFlush();
};

}  // namespace ZuFramework
