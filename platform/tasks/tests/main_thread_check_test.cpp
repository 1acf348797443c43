#include "tasks/main_thread_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "frame_pump.h"

namespace tasks {
namespace {

void MainThreadOnly() {
  ZU_DCHECK_MAIN_THREAD();
}

void CallFromAWorker() {
  std::thread worker(&MainThreadOnly);
  worker.join();
}

class MainThreadCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kMainThreadChecks) GTEST_SKIP() << "built without ZU_MAIN_THREAD_CHECKS";
    // The process has threads; the death test runs in a fresh copy of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(MainThreadCheckTest, FiresOnAWorkerOnceAThreadIsBoundAndNeverOnThatThread) {
  testing::FramePump pump;  // binds this thread
  MainThreadOnly();
  EXPECT_DEATH(CallFromAWorker(), "main-thread check failed: MainThreadOnly called on thread");
}

TEST_F(MainThreadCheckTest, NoThreadIsWrongBeforeOneIsBound) {
  // In the fresh copy nothing has bound the main loop yet.
  EXPECT_EXIT(
      {
        CallFromAWorker();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tasks
