#include "engine/screen.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using engine::Screen;

TEST(Screen, HasDefaultsAndTakesWhatTheHostSets) {
  Screen::ResetForTests();
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 1920);
  EXPECT_EQ(Screen::safeArea(), (engine::ScreenRect{0, 0, 1080, 1920}));

  Screen::SetResolution(1080, 2400, 120);
  EXPECT_EQ(Screen::currentResolution(), (engine::Resolution{1080, 2400, 120}));
  EXPECT_EQ(Screen::safeArea(), (engine::ScreenRect{0, 0, 1080, 2400}));  // whole screen after a resize
  Screen::SetSafeArea({0, 0, 1080, 2320});
  Screen::SetDpi(440);
  EXPECT_EQ(Screen::safeArea().height, 2320);
  EXPECT_EQ(Screen::dpi(), 440);
  EXPECT_THROW(Screen::SetResolution(0, 100), std::invalid_argument);
  Screen::ResetForTests();
}

}  // namespace
