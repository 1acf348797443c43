#include "engine/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/handheld.h"

namespace {

using engine::Clipboard;
using engine::Handheld;

TEST(Clipboard, StartsEmptyAndKeepsTheLastTextWhole) {
  Clipboard::ResetForTests();
  EXPECT_EQ(Clipboard::systemCopyBuffer(), "");
  Clipboard::SetSystemCopyBuffer("first");
  Clipboard::SetSystemCopyBuffer(std::string("line\nwith\0nul", 13));
  EXPECT_EQ(Clipboard::systemCopyBuffer(), std::string("line\nwith\0nul", 13));
  Clipboard::ResetForTests();
  EXPECT_EQ(Clipboard::systemCopyBuffer(), "");
}

TEST(Handheld, CountsEveryVibrationFromAnyThread) {
  Handheld::ResetForTests();
  EXPECT_EQ(Handheld::vibrationCount(), 0);
  Handheld::Vibrate();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 250; ++i) Handheld::Vibrate();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Handheld::vibrationCount(), 1001);
  Handheld::ResetForTests();
  EXPECT_EQ(Handheld::vibrationCount(), 0);
}

}  // namespace
