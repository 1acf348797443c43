// The log receiver on the real engine console: what an entry holds and
// counts, the 5 MiB cap, the empty queue, stopping, the pool, and many
// threads logging at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/console.h"
#include "logger_test_support.h"
#include "tessel/logger/zu_log_receiver.h"

namespace Zuvanti::Tessel::Logger {
namespace {

using engine::Console;
using engine::LogType;

// Sends lines through the engine console into a ZuLogReceiver and checks what its queue gives
// back. The fixture fixes the UTC clock before it starts receiving, so the time of an entry is
// known. Two counters, messages and UTF-8 bytes, rise as lines are queued and fall as they are
// dequeued or consumed, and the byte counter decides when new lines are dropped. Drained entries
// return to a bounded pool for reuse.
class ReceiverTest : public ::testing::Test {
 protected:
  ReceiverTest() {
    Core::ZuTimeUtils::SetUtcClock([] { return std::int64_t{1710493198042}; });
    receiver.StartReceiving();
  }
  ~ReceiverTest() override { Core::ZuTimeUtils::ResetForTests(); }

  engine::ConsoleCapture quiet{false};
  ZuLogReceiver receiver;
};

TEST_F(ReceiverTest, AnEntryHoldsTheTextItsStackForErrorsAndItsUtf8Size) {
  struct Case {
    LogType type;
    std::string message, stack, text;
    std::int32_t size;
  };
  // The size counts UTF-8 bytes with the added newlines: "abcd\nefgh\n" is 4 + 1 + 4 + 1 = 10, and
  // two CJK characters of three bytes each make 7. Only the Error and Exception rows keep their
  // stack.
  const Case cases[] = {
      {LogType::Error, "abcd", "efgh", "abcd\nefgh\n", 10},
      {LogType::Exception, "bad", "at f()", "bad\nat f()\n", 11},
      {LogType::Warning, "a", "ignored", "a\n", 2},
      {LogType::Assert, "x >= 0", "ignored", "x >= 0\n", 7},
      {LogType::Log, "\xE4\xB8\xAD\xE6\x96\x87", "", "\xE4\xB8\xAD\xE6\x96\x87\n", 7},  // two CJK characters
  };
  for (const Case& c : cases) Console::Write(c.type, c.message, c.stack);
  EXPECT_EQ(receiver.receivedMessageCount(), 5);
  EXPECT_EQ(receiver.receivedMessageSize(), 10 + 11 + 2 + 7 + 7);
  for (const Case& c : cases) {
    std::int64_t time = 0;
    std::string text;
    std::int32_t size = 0;
    // A peek must leave the entry in the queue, so the dequeue that follows returns the same text.
    ASSERT_TRUE(receiver.PeekLogEntry(time, text, size));
    EXPECT_EQ(text, c.text);
    ASSERT_TRUE(receiver.DequeueLogEntry(time, text, size));
    EXPECT_EQ(time, 1710493198042);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(size, c.size);
  }
  EXPECT_EQ(receiver.receivedMessageSize(), 0);
}

TEST_F(ReceiverTest, OnlyACounterAboveFiveMebibytesDrops) {
  Console::Log(
      std::string(ZuLogReceiver::MAX_RECEIVED_MESSAGE_SIZE - 1, 'a'));  // with its "\n": exactly 5 MiB
  ASSERT_EQ(receiver.receivedMessageSize(), 5242880);
  // The counter stands at the cap and not above it, so this line still goes in and makes 5242885.
  // The next line finds it above the cap and is dropped whole.
  Console::Log("kept");
  EXPECT_EQ(receiver.receivedMessageCount(), 2);
  Console::Log("dropped");
  EXPECT_EQ(receiver.receivedMessageCount(), 2);
  EXPECT_EQ(receiver.receivedMessageSize(), 5242880 + 5);
  // Removing the large entry leaves 5 bytes and one message, so the next line brings the count
  // back to 2.
  EXPECT_TRUE(receiver.ConsumeLogEntry());
  Console::Log("room again");
  EXPECT_EQ(receiver.receivedMessageCount(), 2);
}

TEST_F(ReceiverTest, AnEmptyQueueGivesFalseAndEmptyValues) {
  std::int64_t time = 99;
  std::string text = "stale";
  std::int32_t size = 99;
  EXPECT_FALSE(receiver.DequeueLogEntry(time, text, size));
  EXPECT_EQ(time, 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(size, 0);
  // New stale values make the peek clear its outputs itself, not rely on what the dequeue left.
  time = size = 7;
  text = "stale";
  EXPECT_FALSE(receiver.PeekLogEntry(time, text, size));
  EXPECT_EQ(time + size, 0);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(receiver.ConsumeLogEntry());
}

TEST_F(ReceiverTest, AfterStopNewLinesAreNotQueuedAndOldOnesStillDequeue) {
  Console::Log("before");
  receiver.StopReceiveing();
  receiver.StopReceiveing();
  EXPECT_FALSE(receiver.isReceiving());
  Console::Log("after");
  std::int64_t time = 0;
  std::string text;
  std::int32_t size = 0;
  ASSERT_TRUE(receiver.DequeueLogEntry(time, text, size));
  EXPECT_EQ(text, "before\n");
  EXPECT_FALSE(receiver.DequeueLogEntry(time, text, size));
  receiver.StartReceiving();
  receiver.StartReceiving();  // once subscribed, not twice
  Console::Log("again");
  // A double subscription would have queued the line twice and given 2.
  EXPECT_EQ(receiver.receivedMessageCount(), 1);
}

TEST_F(ReceiverTest, ThePoolStartsWithOneEntryAndKeepsAtMostAHundred) {
  EXPECT_EQ(receiver.pooledEntryCount(), 1u);
  // The lines outnumber the single pooled entry, so more are created. Draining returns 150
  // entries, of which the pool keeps 100.
  for (int i = 0; i < 150; ++i) Console::Log("line " + std::to_string(i));
  EXPECT_EQ(receiver.pooledEntryCount(), 0u);
  while (receiver.ConsumeLogEntry()) {
  }
  EXPECT_EQ(receiver.pooledEntryCount(), 100u);
  Console::Log("reused");
  std::int64_t time = 0;
  std::string text;
  std::int32_t size = 0;
  ASSERT_TRUE(receiver.DequeueLogEntry(time, text, size));
  EXPECT_EQ(text, "reused\n") << "a reused entry starts empty";
}

TEST_F(ReceiverTest, EightThreadsLoggingWhileOneDrainsKeepTheSizeInvariant) {
  constexpr int kThreads = 8, kLines = 2000;
  std::atomic<bool> producing{true};
  std::int64_t drained = 0;
  std::thread consumer([&] {
    std::int64_t time = 0;
    std::string text;
    std::int32_t size = 0;
    // Lines can still be queued after the producers stop, so the loop also runs on until the count
    // is zero.
    while (producing.load() || receiver.receivedMessageCount() > 0) {
      if (receiver.DequeueLogEntry(time, text, size)) {
        EXPECT_EQ(static_cast<std::size_t>(size), text.size());
        drained += size;
      }
    }
  });
  std::vector<std::thread> producers;
  std::int64_t expected = 0;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread's line has its own length. Thread 3 writes "thread 3~~~", 11 characters and a
    // newline, so its 2000 lines add 24000 bytes.
    const std::string line = "thread " + std::to_string(t) + std::string(static_cast<std::size_t>(t), '~');
    expected += kLines * static_cast<std::int64_t>(line.size() + 1);
    producers.emplace_back([line] {
      for (int i = 0; i < kLines; ++i) Console::Log(line);
    });
  }
  for (auto& p : producers) p.join();
  // Cleared only after the producers have joined; earlier, the consumer could find the queue empty
  // for a moment and leave too soon.
  producing.store(false);
  consumer.join();
  // The eight threads write 200000 bytes in total, far below the 5 MiB cap, so no line may be
  // lost. `drained` is read after the join and needs no lock.
  EXPECT_EQ(drained, expected);
  EXPECT_EQ(receiver.receivedMessageSize(), 0);
  EXPECT_EQ(receiver.receivedMessageCount(), 0);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Logger
