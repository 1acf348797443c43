// The log viewer and its GUI stand-in: console lines kept in order with type,
// message and stack trace; the drawing pass only while shown; the toolbar's
// order with its slot after the info button; presses taken once; windows that
// return their rectangle and hold what their content drew.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "kits/logviewer/immediate_gui_driver.h"
#include "kits/logviewer/log_viewer.h"

namespace kits::logviewer {
namespace {

// Checks how a viewer component gathers console lines and draws them through the GUI driver.
// Console calls add entries whether or not the viewer is shown; an engine tick makes it draw if
// shown, and queued presses are taken by the buttons during that pass. The driver then holds the
// draws for the tests to search by text or tooltip. The last test leaves the viewer aside and
// calls the GUI directly in a pass it begins itself.
class LogViewerKitTest : public ::testing::Test {
 protected:
  // Members are built from top to bottom and destroyed in reverse, so the GUI driver and the
  // console capture are in place before the engine and the viewer, and outlast the engine.
  ImmediateGuiDriver gui;
  engine::ConsoleCapture quiet{false};
  engine::Engine engine_;
  LogViewer* viewer = engine::GameObject::Create("Reporter")->AddComponent<LogViewer>();

  std::vector<std::string> ButtonTexts() const {
    std::vector<std::string> texts;
    for (const GuiDraw& d : gui.draws())
      if (d.kind == GuiDrawKind::Button) texts.push_back(d.text.empty() ? d.tooltip : d.text);
    return texts;
  }
};

TEST_F(LogViewerKitTest, KeepsEveryConsoleLineInOrderWithTypeMessageAndStack) {
  engine::Console::Error("e1");
  engine::Console::Write(engine::LogType::Assert, "a1", "at Check()\nat Run()");
  engine::Console::Warning("w1");
  engine::Console::Log("l1");
  engine::Console::Exception(std::runtime_error("x1"));
  const auto& entries = viewer->entries();
  ASSERT_EQ(entries.size(), 5u);
  const std::vector<engine::LogType> types{engine::LogType::Error, engine::LogType::Assert,
                                           engine::LogType::Warning, engine::LogType::Log,
                                           engine::LogType::Exception};
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(entries[i].type, types[i]) << i;
  EXPECT_EQ(entries[1].message, "a1");
  EXPECT_EQ(entries[1].stackTrace, "at Check()\nat Run()");
  EXPECT_EQ(entries[4].message, "std::runtime_error: x1");

  // viewer points to a component of this object, so it must not be used below.
  engine::DestroyImmediate(viewer->gameObject());
  engine::Console::Log("after");  // the viewer's handler is gone: nothing reaches a dead viewer
}

TEST_F(LogViewerKitTest, DrawsOnlyWhileShownWithTheSlotRightAfterInfo) {
  int passes = 0;
  viewer->drawingPass().Add([&](LogViewer&) { ++passes; });
  viewer->toolbarSlot().Add([](LogViewer& v) {
    Gui().Button({v.toolbarX(), 0, 3 * v.size(), 2 * v.size()}, {"", nullptr, "Extra"}, v.barStyle());
    // Moves the toolbar on by the button's width, so that Close is drawn after it and not over it.
    v.AdvanceToolbar(3 * v.size());
  });
  engine_.Tick();
  EXPECT_TRUE(gui.draws().empty());
  EXPECT_EQ(passes, 0);

  viewer->Show();
  engine::Console::Log("hello");
  engine_.Tick();
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(ButtonTexts(), (std::vector<std::string>{"Clear", "Info", "Extra", "Close"}));
  const GuiDraw* extra = gui.Find("Extra");
  ASSERT_NE(extra, nullptr);
  // Clear and Info take up the first six sizes of the bar.
  EXPECT_EQ(extra->rect.x, 6 * LogViewer::kSize);
  EXPECT_EQ(extra->rect.height, 2 * LogViewer::kSize);
  EXPECT_NE(gui.Find("[Log] hello"), nullptr);

  gui.Press("Close");
  engine_.Tick();
  EXPECT_FALSE(viewer->isShown());
  engine_.Tick();
  EXPECT_TRUE(gui.draws().empty());
  // The tick that took the Close press still ran its pass, so two passes count; the tick after it
  // drew nothing.
  EXPECT_EQ(passes, 2);
}

TEST_F(LogViewerKitTest, APressIsTakenOnceByTheFirstButtonShowingIt) {
  viewer->Show();
  engine::Console::Log("one");
  gui.Press("Clear");
  engine_.Tick();
  EXPECT_TRUE(viewer->entries().empty());
  EXPECT_EQ(gui.pendingPresses(), 0u);
  // Had the press stayed queued, the next tick would clear this line too.
  engine::Console::Log("two");
  engine_.Tick();
  EXPECT_EQ(viewer->entries().size(), 1u);
  gui.Press("nothing by that name");
  engine_.Tick();
  // A press that no button matches stays queued.
  EXPECT_EQ(gui.pendingPresses(), 1u);
}

TEST_F(LogViewerKitTest, AWindowReturnsItsRectangleAndHoldsItsContent) {
  Gui().BeginPass();
  int seen = -1;
  const engine::Rect drawn = Gui().Window(
      7, {100, 210, 520, 300},
      [&](int id) {
        seen = id;
        GuiStyle big;
        big.fontSize = 40;
        Gui().Label({0, 0, 10, 10}, "inside", big);
      },
      "Title");
  Gui().Label({0, 0, 10, 10}, "outside", {});
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(drawn.y, 210);
  EXPECT_EQ(drawn.width, 520);
  ASSERT_NE(gui.FindWindow(7), nullptr);
  EXPECT_EQ(gui.FindWindow(7)->text, "Title");
  EXPECT_EQ(gui.Find("inside")->window, 7);
  EXPECT_EQ(gui.Find("inside")->style.fontSize, 40);
  // Outside a window the recorded id is -1.
  EXPECT_EQ(gui.Find("outside")->window, -1);
  EXPECT_THROW(ImmediateGuiDriver second, std::logic_error);
}

}  // namespace
}  // namespace kits::logviewer
