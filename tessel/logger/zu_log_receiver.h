// The log receiver: every line the engine console raises (on any thread) is
// queued as a pooled entry with its receipt time on the kit's UTC clock, for
// the client-log file writer to drain. At most 5 MiB (plus one line) waits.
//
//   auto receiver = std::make_shared<ZuLogReceiver>();
//   receiver->StartReceiving();
//   std::int64_t time; std::string text; std::int32_t size;
//   while (receiver->DequeueLogEntry(time, text, size)) Write(text);
//
// Every member may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/console.h"
#include "engine/event.h"
#include "tessel/logger/zu_log_entry.h"
#include "tessel/zu_pool.h"

namespace Zuvanti::Tessel::Logger {

class IZuLogReceiver {
 public:
  virtual ~IZuLogReceiver() = default;
  virtual void StartReceiving() = 0;
  virtual void StopReceiveing() = 0;
  virtual bool isReceiving() const = 0;
  // UTF-8 bytes of every queued entry.
  virtual std::int32_t receivedMessageSize() const = 0;
  virtual std::int32_t receivedMessageCount() const = 0;
  // Takes the oldest entry out; false (0, "", 0) when none waits.
  virtual bool DequeueLogEntry(std::int64_t& logTimeUtcMs, std::string& logMessage,
                               std::int32_t& logMessageSize) = 0;
  // The same, leaving the entry queued.
  virtual bool PeekLogEntry(std::int64_t& logTimeUtcMs, std::string& logMessage,
                            std::int32_t& logMessageSize) = 0;
  // Takes the oldest entry out and drops it.
  virtual bool ConsumeLogEntry() = 0;
};

class ZuLogReceiver : public IZuLogReceiver {
 public:
  // Queued bytes above which new lines are dropped.
  static constexpr std::int32_t MAX_RECEIVED_MESSAGE_SIZE = 5 * 1024 * 1024;
  static constexpr int POOL_INIT_LENGTH = 1;
  static constexpr int POOL_MAX_LENGTH = 100;

  ZuLogReceiver();
  ~ZuLogReceiver() override;
  ZuLogReceiver(const ZuLogReceiver&) = delete;
  ZuLogReceiver& operator=(const ZuLogReceiver&) = delete;

  // Subscribes to engine::Console::messageReceivedThreaded(); again does nothing.
  void StartReceiving() override;
  // Unsubscribes; what is queued stays.
  void StopReceiveing() override;
  bool isReceiving() const override;
  std::int32_t receivedMessageSize() const override;
  std::int32_t receivedMessageCount() const override;
  bool DequeueLogEntry(std::int64_t& logTimeUtcMs, std::string& logMessage,
                       std::int32_t& logMessageSize) override;
  bool PeekLogEntry(std::int64_t& logTimeUtcMs, std::string& logMessage,
                    std::int32_t& logMessageSize) override;
  bool ConsumeLogEntry() override;

  // The handler of one console line; the console calls it while receiving.
  void OnLogMessageReceived(std::string_view message, std::string_view stackTrace, engine::LogType type);

  // Entries the pool keeps for reuse (for tests).
  std::size_t pooledEntryCount() const;

 private:
  // What the console handler reaches; shared with the handler so a line
  // being received on another thread never outlives it.
  struct Inbox {
    Inbox();
    void Receive(std::string_view message, std::string_view stackTrace, engine::LogType type);
    std::unique_ptr<ZuLogEntry> Take();

    std::atomic<std::int32_t> _receivedMessageSize{0};
    mutable std::mutex queueMutex_;
    std::deque<std::unique_ptr<ZuLogEntry>> receivedLogMessages;  // guarded by queueMutex_
    Core::ZuPool<ZuLogEntry> logEntryPool;
  };

  const std::shared_ptr<Inbox> inbox_;
  mutable std::mutex subscriptionMutex_;
  bool _isReceiving = false;      // guarded by subscriptionMutex_
  engine::EventToken token_ = 0;  // guarded by subscriptionMutex_
};

}  // namespace Zuvanti::Tessel::Logger
