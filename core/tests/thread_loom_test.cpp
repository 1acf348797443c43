#include "core/thread_loom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "core/coroutine_proxy.h"
#include "core/zu_android_jni_utils.h"
#include "core/zu_async_utils.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/java_bridge.h"
#include "fixtures/wait.h"

namespace ZuFramework {
namespace {

using namespace std::chrono_literals;

using fixtures::WaitFor;

class ThreadLoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThreadLoom::ResetForTests();
    CoroutineProxy::ResetForTests();
    ZuAsyncUtils::SetMainThreadID(ZuAsyncUtils::CurrentManagedThreadId());
    engine_ = std::make_unique<engine::Engine>();
  }
  void TearDown() override {
    engine_.reset();
    ThreadLoom::ResetForTests();
    CoroutineProxy::ResetForTests();
    ZuAsyncUtils::ResetForTests();
  }
  ThreadLoom* AddLoom() { return engine::GameObject::Create("Launch")->AddComponent<ThreadLoom>(); }
  void Record(std::string what) {
    std::lock_guard lock(logMutex_);
    log_.push_back(std::move(what));
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }

  std::unique_ptr<engine::Engine> engine_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(ThreadLoomTest, WorkerQueuedActionsRunNextFrameInQueueOrder) {
  AddLoom();
  ThreadLoom::QueueOnMainThread([this] { Record("main-before"); });
  std::thread worker([this] {
    ThreadLoom::QueueOnMainThread([this] {
      EXPECT_TRUE(ZuAsyncUtils::IsInEngineThread());
      Record("worker-1");
    });
    ThreadLoom::QueueOnMainThread([this] { Record("worker-2"); });
  });
  worker.join();
  EXPECT_TRUE(Log().empty());
  engine_->Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"main-before", "worker-1", "worker-2"}));
}

TEST_F(ThreadLoomTest, NegativeDelayRunsAfterTheNextRunsImmediateActions) {
  AddLoom();
  ThreadLoom::QueueOnMainThread([this] { Record("delayed"); }, -1.0f);
  ThreadLoom::QueueOnMainThread([this] { Record("immediate"); });
  engine_->Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"immediate", "delayed"}));
}

TEST_F(ThreadLoomTest, DelayedItemsDueInOneFrameRunInQueueOrder) {
  AddLoom();
  ThreadLoom::QueueOnMainThread([this] { Record("2s"); }, 2.0f);
  ThreadLoom::QueueOnMainThread([this] { Record("1s"); }, 1.0f);
  engine_->Tick(0.5);
  EXPECT_TRUE(Log().empty());
  engine_->Tick(2.0);  // both due now
  EXPECT_EQ(Log(), (std::vector<std::string>{"2s", "1s"}));
}

TEST_F(ThreadLoomTest, DelayedItemWaitsForItsGameTime) {
  AddLoom();
  engine_->RunFrames(10, 0.1);  // game time 1.0
  ThreadLoom::QueueOnMainThread([this] { Record("due"); }, 1.0f);
  engine_->RunFrames(9, 0.1);
  EXPECT_TRUE(Log().empty());
  engine_->RunFrames(2, 0.1);
  EXPECT_EQ(Log(), std::vector<std::string>{"due"});
}

TEST_F(ThreadLoomTest, WorkerDelayReadsTheLastFramesGameTime) {
  AddLoom();
  engine_->RunFrames(5, 1.0);  // last frame's game time: 5
  std::thread worker([this] { ThreadLoom::QueueOnMainThread([this] { Record("w"); }, 2.0f); });
  worker.join();
  engine_->Tick(1.0);  // 6: not yet
  EXPECT_TRUE(Log().empty());
  engine_->Tick(1.0);  // 7: due
  EXPECT_EQ(Log(), std::vector<std::string>{"w"});
}

TEST_F(ThreadLoomTest, ActionQueuedByAnActionRunsNextFrame) {
  AddLoom();
  ThreadLoom::QueueOnMainThread([this] {
    Record("first");
    ThreadLoom::QueueOnMainThread([this] { Record("second"); });
  });
  engine_->Tick();
  EXPECT_EQ(Log(), std::vector<std::string>{"first"});
  engine_->Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ThreadLoomTest, NegativeDelayQueuedByAnImmediateActionRunsInTheSameFrame) {
  AddLoom();
  ThreadLoom::QueueOnMainThread([this] {
    Record("immediate");
    ThreadLoom::QueueOnMainThread([this] { Record("already-due"); }, -0.5f);
  });
  engine_->Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"immediate", "already-due"}));
}

TEST_F(ThreadLoomTest, ThrowingActionIsLoggedAndTheRunGoesOn) {
  AddLoom();
  engine::ConsoleCapture capture(false);
  ThreadLoom::QueueOnMainThread([] { throw std::runtime_error("boom-immediate"); });
  ThreadLoom::QueueOnMainThread(nullptr);
  ThreadLoom::QueueOnMainThread([this] { Record("after"); });
  ThreadLoom::QueueOnMainThread([] { throw std::runtime_error("boom-delayed"); }, -1.0f);
  ThreadLoom::QueueOnMainThread([this] { Record("delayed-after"); }, -1.0f);
  engine_->Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"after", "delayed-after"}));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "boom-immediate"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "boom-delayed"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "bad_function_call"));
}

TEST_F(ThreadLoomTest, ActionQueuedBeforeTheComponentWakesRunsOnceItDoes) {
  ThreadLoom::QueueOnMainThread([this] { Record("early"); });
  engine_->Tick();
  EXPECT_TRUE(Log().empty());
  AddLoom();
  EXPECT_EQ(ThreadLoom::Instance()->gameObject()->name(), "Launch");
  engine_->Tick();
  EXPECT_EQ(Log(), std::vector<std::string>{"early"});
}

TEST_F(ThreadLoomTest, DestroyedInstanceIsForgottenAndItsQueueGoesToTheNextOne) {
  ThreadLoom* loom = AddLoom();
  engine::DestroyImmediate(loom->gameObject());
  EXPECT_EQ(ThreadLoom::Instance(), nullptr);
  ThreadLoom::QueueOnMainThread([this] { Record("kept"); });
  engine_->Tick();
  EXPECT_TRUE(Log().empty());
  AddLoom();
  engine_->Tick();
  EXPECT_EQ(Log(), std::vector<std::string>{"kept"});
}

TEST_F(ThreadLoomTest, NinthRunAsyncWaitsForASlotAndThrowingItemsFreeTheirs) {
  engine::ConsoleCapture capture(false);
  std::counting_semaphore<8> gate(0);
  std::atomic<int> finished{0};
  for (int i = 0; i < 8; ++i) {
    ThreadLoom::RunAsync([&] {
      gate.acquire();
      finished++;
      throw std::runtime_error("worker boom");
    });
  }
  EXPECT_EQ(ThreadLoom::RunningThreads(), 8);
  std::atomic<bool> ninthStarted{false}, ninthRan{false};
  std::thread caller([&] {
    ThreadLoom::RunAsync([&] { ninthRan = true; });
    ninthStarted = true;
  });
  ASSERT_TRUE(WaitFor([] { return ThreadLoom::WaitingForSlot() == 1; }));
  EXPECT_FALSE(ninthStarted.load());
  EXPECT_EQ(ThreadLoom::RunningThreads(), 8);
  gate.release();  // one item ends (throwing)
  ASSERT_TRUE(WaitFor([&] { return ninthStarted.load(); }));
  caller.join();
  gate.release(7);
  ASSERT_TRUE(WaitFor([&] { return ninthRan.load() && ThreadLoom::RunningThreads() == 0; }));
  EXPECT_EQ(finished.load(), 8);
  ASSERT_TRUE(WaitFor([&] { return capture.Count(engine::LogType::Error) == 8; }));
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "worker boom"));
}

TEST_F(ThreadLoomTest, RunInEngineThreadRunsAtOnceOnMainAndNextFrameElsewhere) {
  AddLoom();
  ZuAsyncUtils::RunInEngineThread([this] { Record("main"); });
  EXPECT_EQ(Log(), std::vector<std::string>{"main"});
  EXPECT_THROW(ZuAsyncUtils::RunInEngineThread([] { throw std::runtime_error("to caller"); }),
               std::runtime_error);
  std::thread worker([this] { ZuAsyncUtils::RunInEngineThread([this] { Record("from-worker"); }); });
  worker.join();
  EXPECT_EQ(Log(), std::vector<std::string>{"main"});
  engine_->Tick();
  EXPECT_EQ(Log(), (std::vector<std::string>{"main", "from-worker"}));
}

TEST_F(ThreadLoomTest, NestedJniCallsAttachOnceOnAWorkerAndNeverOnMain) {
  engine::JavaVm::ResetForTests();
  engine::JavaThreadRecord record;
  int innerCount = 0;
  std::thread worker([&] {
    ZuAndroidJniUtils::RunInJNIAttached([&] {
      ZuAndroidJniUtils::RunInJNIAttached([&] {
        innerCount =
            ZuAndroidJniUtils::RunInJNIAttached<int>([] { return ZuAndroidJniUtils::InvokingCount(); });
        EXPECT_TRUE(engine::JavaVm::Instance().IsCurrentThreadAttached());
      });
    });
    record = engine::JavaVm::Instance().ThreadRecord();
    EXPECT_EQ(ZuAndroidJniUtils::InvokingCount(), 0);
  });
  worker.join();
  EXPECT_EQ(innerCount, 3);
  EXPECT_EQ(record.attachCalls, 1);
  EXPECT_EQ(record.detachCalls, 1);
  EXPECT_FALSE(record.attached);

  ZuAndroidJniUtils::RunInJNIAttached(
      [] { ZuAndroidJniUtils::RunInJNIAttached([] { ZuAndroidJniUtils::RunInJNIAttached(); }); });
  const auto main = engine::JavaVm::Instance().ThreadRecord();
  EXPECT_EQ(main.attachCalls, 0);
  EXPECT_EQ(main.detachCalls, 0);
}

TEST_F(ThreadLoomTest, JniDetachRunsWhenTheCallThrowsOrIsMissing) {
  engine::JavaVm::ResetForTests();
  engine::JavaThreadRecord record;
  bool threw = false, missingThrew = false;
  std::thread worker([&] {
    try {
      ZuAndroidJniUtils::RunInJNIAttached([] { throw std::runtime_error("java failed"); });
    } catch (const std::runtime_error&) {
      threw = true;
    }
    try {
      ZuAndroidJniUtils::RunInJNIAttached<bool>(std::function<bool()>());
    } catch (const std::bad_function_call&) {
      missingThrew = true;
    }
    ZuAndroidJniUtils::RunInJNIAttached();  // no action: attach and detach only
    record = engine::JavaVm::Instance().ThreadRecord();
  });
  worker.join();
  EXPECT_TRUE(threw);
  EXPECT_TRUE(missingThrew);
  EXPECT_EQ(record.attachCalls, 3);
  EXPECT_EQ(record.detachCalls, 3);
  EXPECT_FALSE(record.attached);
}

TEST_F(ThreadLoomTest, CountedJniStepsShareTheCountOfAttachedCalls) {
  engine::JavaVm::ResetForTests();
  engine::JavaThreadRecord record;
  bool attachedAfterInnerCall = false;
  std::thread worker([&] {
    ZuAndroidJniUtils::Attach();
    ZuAndroidJniUtils::RunInJNIAttached([] {});
    attachedAfterInnerCall = engine::JavaVm::Instance().IsCurrentThreadAttached();
    ZuAndroidJniUtils::Detach();
    record = engine::JavaVm::Instance().ThreadRecord();
    EXPECT_EQ(ZuAndroidJniUtils::InvokingCount(), 0);
  });
  worker.join();
  EXPECT_TRUE(attachedAfterInnerCall) << "the inner call must not detach under the outer step";
  EXPECT_EQ(record.attachCalls, 1);
  EXPECT_EQ(record.detachCalls, 1);
  EXPECT_FALSE(record.attached);
}

engine::Routine CountFrames(int* steps) {
  for (;;) {
    ++*steps;
    co_await engine::NextFrame{};
  }
}

TEST_F(ThreadLoomTest, CoroutineProxyRunsTheFirstStepAtOnceAndRecreatesItsHost) {
  int steps = 0;
  engine::RoutineHandle h = CoroutineProxy::Start(CountFrames(&steps));
  EXPECT_EQ(steps, 1);
  engine::GameObject* host = engine::GameObject::Find("CoroutineProxy");
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->persistent());
  engine_->RunFrames(2);
  EXPECT_EQ(steps, 3);
  CoroutineProxy::Stop(h);
  engine_->RunFrames(2);
  EXPECT_EQ(steps, 3);
  CoroutineProxy::Stop(engine::RoutineHandle());  // ignored

  // Compared by instance id: the new host may reuse the freed one's address.
  const auto oldHostId = host->GetInstanceID();
  engine::DestroyImmediate(host);
  int again = 0;
  CoroutineProxy::Start(CountFrames(&again));
  EXPECT_EQ(again, 1);
  engine::GameObject* newHost = engine::GameObject::Find("CoroutineProxy");
  ASSERT_NE(newHost, nullptr);
  EXPECT_NE(newHost->GetInstanceID(), oldHostId);
  engine_->Tick();
  EXPECT_EQ(again, 2);
  CoroutineProxy::StopAll();
  engine_->Tick();
  EXPECT_EQ(again, 2);
}

}  // namespace
}  // namespace ZuFramework
