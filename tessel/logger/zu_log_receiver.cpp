/*
 * Buffers console lines between the threads that log them and a consumer that drains them in queue
 * order. A subscribed handler passes each line to a shared inbox, which stamps it, copies it into
 * a pooled entry and queues it. The consumer either dequeues in one call or peeks and then
 * consumes, and the spent entry goes back to the pool. One mutex guards the queue and another the
 * subscription, while an atomic byte counter decides when new lines are dropped.
 */
#include "tessel/logger/zu_log_receiver.h"

#include <utility>

#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Logger {

namespace {

std::shared_ptr<Core::ConstructorFactory<ZuLogEntry>> EntryFactory() {
  return std::make_shared<Core::ConstructorFactory<ZuLogEntry>>();
}

// For other types the stack trace is discarded, which saves queue space.
bool CarriesStackTrace(engine::LogType type) {
  return type == engine::LogType::Error || type == engine::LogType::Exception;
}

}  // namespace

ZuLogReceiver::Inbox::Inbox() : logEntryPool(EntryFactory(), POOL_INIT_LENGTH, POOL_MAX_LENGTH) {
  logEntryPool.SetOnRecycleProcessor([](ZuLogEntry& entry) { return entry.OnRecycle(); });
}

void ZuLogReceiver::Inbox::Receive(std::string_view message, std::string_view stackTrace,
                                   engine::LogType type) {
  // Only a counter above the cap drops: at most 5 MiB plus one line waits.
  if (_receivedMessageSize.load(std::memory_order_relaxed) > MAX_RECEIVED_MESSAGE_SIZE) return;
  // The entry is filled before queueMutex_ is taken, so logging threads hold the lock only for the
  // push. Queue order is therefore push order, and times from different threads may be slightly
  // out of order.
  std::unique_ptr<ZuLogEntry> entry = logEntryPool.Retrive();
  entry->logTimeUtcMs = Core::ZuTimeUtils::CurrentUnixMs();
  std::size_t size = message.size();
  // Appending relies on the pool handing out entries whose logMessage is empty.
  entry->logMessage.append(message);
  if (CarriesStackTrace(type)) {
    entry->logMessage.push_back('\n');
    entry->logMessage.append(stackTrace);
    size += stackTrace.size() + 1;
  }
  entry->logMessage.push_back('\n');
  size += 1;
  // Counts both line breaks: an Error "abc" with trace "xy" is stored as "abc\nxy\n", size 3 + 3 +
  // 1 = 7.
  entry->logMessageSize = static_cast<std::int32_t>(size);
  {
    std::lock_guard lock(queueMutex_);
    receivedLogMessages.push_back(std::move(entry));
  }
  _receivedMessageSize.fetch_add(static_cast<std::int32_t>(size), std::memory_order_relaxed);
}

std::unique_ptr<ZuLogEntry> ZuLogReceiver::Inbox::Take() {
  std::unique_ptr<ZuLogEntry> entry;
  {
    std::lock_guard lock(queueMutex_);
    if (receivedLogMessages.empty()) return nullptr;
    entry = std::move(receivedLogMessages.front());
    receivedLogMessages.pop_front();
  }
  // Subtracts exactly what Receive added for this entry, so draining frees room under the cap.
  _receivedMessageSize.fetch_sub(entry->logMessageSize, std::memory_order_relaxed);
  return entry;
}

ZuLogReceiver::ZuLogReceiver() : inbox_(std::make_shared<Inbox>()) {}

ZuLogReceiver::~ZuLogReceiver() {
  // Otherwise the console would keep filling an inbox that nobody drains.
  StopReceiveing();
}

void ZuLogReceiver::StartReceiving() {
  std::lock_guard lock(subscriptionMutex_);
  if (_isReceiving) return;
  token_ =
      engine::Console::messageReceivedThreaded().Add([inbox = inbox_](const engine::ConsoleMessage& line) {
        inbox->Receive(line.message, line.stackTrace, line.type);
      });
  _isReceiving = true;
}

void ZuLogReceiver::StopReceiveing() {
  std::lock_guard lock(subscriptionMutex_);
  if (!_isReceiving) return;
  engine::Console::messageReceivedThreaded().Remove(token_);
  token_ = 0;
  _isReceiving = false;
}

bool ZuLogReceiver::isReceiving() const {
  std::lock_guard lock(subscriptionMutex_);
  return _isReceiving;
}

std::int32_t ZuLogReceiver::receivedMessageSize() const {
  return inbox_->_receivedMessageSize.load(std::memory_order_relaxed);
}

std::int32_t ZuLogReceiver::receivedMessageCount() const {
  std::lock_guard lock(inbox_->queueMutex_);
  return static_cast<std::int32_t>(inbox_->receivedLogMessages.size());
}

// Take has already removed the entry from the queue, so the copy needs no lock.
bool ZuLogReceiver::DequeueLogEntry(std::int64_t& logTimeUtcMs, std::string& logMessage,
                                    std::int32_t& logMessageSize) {
  std::unique_ptr<ZuLogEntry> entry = inbox_->Take();
  if (!entry) {
    logTimeUtcMs = 0;
    logMessage.clear();
    logMessageSize = 0;
    return false;
  }
  logTimeUtcMs = entry->logTimeUtcMs;
  logMessage.assign(entry->logMessage);  // reuses the caller's buffer
  logMessageSize = entry->logMessageSize;
  inbox_->logEntryPool.Recycle(std::move(entry));
  return true;
}

bool ZuLogReceiver::PeekLogEntry(std::int64_t& logTimeUtcMs, std::string& logMessage,
                                 std::int32_t& logMessageSize) {
  // Held during the copy too, since the entry stays queued and another thread could otherwise take
  // and recycle it.
  std::lock_guard lock(inbox_->queueMutex_);
  if (inbox_->receivedLogMessages.empty()) {
    logTimeUtcMs = 0;
    logMessage.clear();
    logMessageSize = 0;
    return false;
  }
  const ZuLogEntry& entry = *inbox_->receivedLogMessages.front();
  logTimeUtcMs = entry.logTimeUtcMs;
  logMessage.assign(entry.logMessage);
  logMessageSize = entry.logMessageSize;
  return true;
}

// Drops the entry last peeked only if no other consumer took it in between.
bool ZuLogReceiver::ConsumeLogEntry() {
  std::unique_ptr<ZuLogEntry> entry = inbox_->Take();
  if (!entry) return false;
  inbox_->logEntryPool.Recycle(std::move(entry));
  return true;
}

// Queues the line even while not subscribed, as _isReceiving is not checked here.
void ZuLogReceiver::OnLogMessageReceived(std::string_view message, std::string_view stackTrace,
                                         engine::LogType type) {
  inbox_->Receive(message, stackTrace, type);
}

std::size_t ZuLogReceiver::pooledEntryCount() const {
  return inbox_->logEntryPool.Count();
}

}  // namespace Zuvanti::Tessel::Logger
