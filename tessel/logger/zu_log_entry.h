// One engine log message as the log receiver queues it: its receipt time,
// its text (message, stack trace for errors, closing line break) and the
// text's size in UTF-8 bytes. Entries are pooled and reused.
//
//   auto entry = pool.Retrive();
//   entry->logTimeUtcMs = ZuTimeUtils::CurrentUnixMs();
//   entry->logMessage.append("line\n");
//   entry->logMessageSize = 5;
//   pool.Recycle(std::move(entry));   // OnRecycle clears it
#pragma once

#include <cstdint>
#include <string>

namespace Zuvanti::Tessel::Logger {

struct ZuLogEntry {
  std::int64_t logTimeUtcMs = 0;  // milliseconds since 1970-01-01 UTC
  std::string logMessage;         // made with the entry, cleared and reused
  std::int32_t logMessageSize = 0;

  void Clear() {
    logTimeUtcMs = 0;
    logMessage.clear();  // keeps its capacity for the next message
    logMessageSize = 0;
  }
  // The pool's recycle test: cleared, and always taken back.
  bool OnRecycle() {
    Clear();
    return true;
  }
};

}  // namespace Zuvanti::Tessel::Logger
