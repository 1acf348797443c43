// Event: order, removal by token, changes made by handlers while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event.h"

namespace {

TEST(Event, HandlersRunInOrderOfAdditionAndRemoveByToken) {
  engine::Event<int> event;
  std::vector<std::string> log;
  auto a = event.Add([&](int v) { log.push_back("a" + std::to_string(v)); });
  event.Add([&](int v) { log.push_back("b" + std::to_string(v)); });
  event.Invoke(1);
  EXPECT_TRUE(event.Remove(a));
  EXPECT_FALSE(event.Remove(a));
  event.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2"}));
  EXPECT_EQ(event.Add(nullptr), 0u);
}

TEST(Event, HandlersMayAddAndRemoveWhileTheEventRuns) {
  engine::Event<> event;
  std::vector<std::string> log;
  engine::EventToken second = 0, self = 0;
  self = event.Add([&] {
    log.push_back("first");
    event.Remove(self);    // itself
    event.Remove(second);  // a later one: not called in this run
    event.Add([&] { log.push_back("added"); });
  });
  second = event.Add([&] { log.push_back("second"); });
  event.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  event.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

}  // namespace
