#include "tasks/main_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "frame_pump.h"

namespace tasks {
namespace {

using testing::FramePump;

class MainLoopTest : public ::testing::Test {
 protected:
  FramePump pump;
};

TEST_F(MainLoopTest, OnlyTheBoundThreadIsTheMainThread) {
  MainLoop unbound;
  EXPECT_FALSE(unbound.IsMainThread());
  EXPECT_TRUE(MainLoop::Main().IsMainThread());
  bool otherIsMain = true;
  std::thread other([&] { otherIsMain = MainLoop::Main().IsMainThread(); });
  other.join();
  EXPECT_FALSE(otherIsMain);
}

TEST_F(MainLoopTest, PostedActionsRunInOrderAtTheNextDrainAndTheirOwnPostsWaitForTheOneAfter) {
  std::vector<std::string> trace;
  MainLoop& loop = MainLoop::Main();
  loop.Post([&] {
    trace.push_back("a");
    loop.Post([&] { trace.push_back("posted by a"); });
  });
  std::thread other([&] { loop.Post([&] { trace.push_back("b"); }); });
  other.join();
  EXPECT_TRUE(trace.empty());
  loop.DrainPosted();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
  loop.DrainPosted();
  EXPECT_EQ(trace.back(), "posted by a");
}

TEST_F(MainLoopTest, PostedCountIsWhatTheNextDrainRuns) {
  MainLoop& loop = MainLoop::Main();
  EXPECT_EQ(loop.PostedCount(), 0u);
  loop.Post([&] { loop.Post([] {}); });
  std::thread other([&] { loop.Post([] {}); });
  other.join();
  EXPECT_EQ(loop.PostedCount(), 2u);
  loop.DrainPosted();
  EXPECT_EQ(loop.PostedCount(), 1u) << "what the drain's actions post waits for the next one";
  loop.DrainPosted();
  EXPECT_EQ(loop.PostedCount(), 0u);
}

TEST_F(MainLoopTest, ExceptionFromAPostedActionIsReportedAndTheDrainGoesOn) {
  bool later = false;
  MainLoop::Main().Post([] { throw std::runtime_error("action failed"); });
  MainLoop::Main().Post([&] { later = true; });
  MainLoop::Main().DrainPosted();
  EXPECT_TRUE(later);
  EXPECT_EQ(pump.Failures(), (std::vector<std::string>{"action failed"}));
}

TEST_F(MainLoopTest, FrameTimeIsReadableFromOtherThreads) {
  pump.Frames(5, 0.5);
  FrameTime seen;
  std::thread other([&] { seen = MainLoop::Main().Now(); });
  other.join();
  EXPECT_EQ(seen.frameCount, 5);
  EXPECT_DOUBLE_EQ(seen.time, 2.5);
  EXPECT_DOUBLE_EQ(seen.realTime, 2.5);
}

TEST_F(MainLoopTest, ResetDropsPostedWork) {
  bool ran = false;
  MainLoop::Main().Post([&] { ran = true; });
  MainLoop::Main().Reset();
  MainLoop::Main().DrainPosted();
  EXPECT_FALSE(ran);
}

TEST_F(MainLoopTest, DefaultFailureHandlerIsRestoredByAnEmptyOne) {
  SetUnobservedFailureHandler(nullptr);
  ::testing::internal::CaptureStderr();
  ReportUnobservedFailure(std::make_exception_ptr(std::runtime_error("lost result")));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("lost result"), std::string::npos);
}

}  // namespace
}  // namespace tasks
