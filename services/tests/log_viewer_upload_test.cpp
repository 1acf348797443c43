// The log viewer's upload over real libcurl to the loopback content server:
// the rows of the upload text (labels, blank stacks, escaped markup), the form
// field, a press while an upload is in flight, success and failure, and the
// result window's rectangle and close button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/web_url.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"
#include "kits/logviewer/immediate_gui_driver.h"
#include "kits/logviewer/log_viewer.h"
#include "services/log_viewer_upload.h"
#include "services/tests/services_fixture.h"

namespace ZuFramework {
namespace {

using engine::LogType;
using kits::logviewer::LogEntry;

// Compared with == against whole console lines, so the spaces and quotes inside the markup count.
constexpr const char* kStart = "<color='#FA9100'> Upload log start </color>";
constexpr const char* kPath = "/api/log_report";

// The label, message and stack cell go in exactly as given. A caller passes text that is already
// escaped, and a stack that is not blank brings its own pre tags along.
std::string Row(const std::string& label, const std::string& message, const std::string& stackCell) {
  return "<tr>\n<td class=\"level\">" + label + "</td><td class=\"msg\"><pre>" + message +
         "</pre></td><td class=\"stack\">\n" + stackCell + "</td></tr>\n";
}

TEST(LogViewerUploadText, RowsCountErrorsEscapeMarkupAndDropBlankStacks) {
  struct Case {
    const char* name;
    std::vector<LogEntry> entries;
    std::string expected;
  };
  // Errors are numbered by how many errors came before them, not by row: entries 0 and 2 of the
  // labels case become [Warn0] and [Warn1] although a Log entry stands between them. Exceptions,
  // asserts and warnings have fixed labels and do not advance the count. A stack of nothing but
  // whitespace gives the same empty cell as no stack.
  const std::vector<Case> cases = {
      {"none", {}, ""},
      {"labels",
       {{LogType::Error, "e", ""},
        {LogType::Log, "l", ""},
        {LogType::Error, "e", ""},
        {LogType::Exception, "x", ""},
        {LogType::Assert, "a", ""},
        {LogType::Warning, "w", ""}},
       Row("[Warn0]", "e", "") + Row("[Log]", "l", "") + Row("[Warn1]", "e", "") +
           Row("[Exception]", "x", "") + Row("[Assert]", "a", "") + Row("[Warning]", "w", "")},
      {"stack",
       {{LogType::Log, "m", "at A()\nat B()"}},
       Row("[Log]", "m", "<pre>at A()\nat B()</pre></td>\n")},
      {"blank stack", {{LogType::Log, "m", " \n\t "}}, Row("[Log]", "m", "")},
      {"markup",
       {{LogType::Log, "<b>&x</b>", "<script>"}},
       Row("[Log]", "&lt;b&gt;&amp;x&lt;/b&gt;", "<pre>&lt;script&gt;</pre></td>\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(LogViewerUpload::BuildUploadText(c.entries), c.expected) << c.name;
}

class LogViewerUploadTest : public testing::ServicesFixture {
 protected:
  LogViewerUploadTest() {
    // The server answers the upload with this file's content, which is where the id file-42
    // expected by the tests comes from.
    fixtures::WriteFile(root.path() / "api" / "log_report", "file-42");
    ZuServicesSetting::TryResolve()->LogReportBaseUrl = server.baseUrl() + "/";
    engine::GameObject* reporter = engine::GameObject::Create("Reporter");
    upload = reporter->AddComponent<LogViewerUpload>();
    // Nothing here adds a LogViewer, so adding the upload component has to bring one onto the same
    // object; the next line depends on it.
    viewer = reporter->GetComponent<kits::logviewer::LogViewer>();
    viewer->Show();
  }
  // The reporter is an object of its own beside the launch object, so the base fixture does not
  // destroy it. The upload pointer must therefore still be valid at the end of each test.
  ~LogViewerUploadTest() override {
    engine::DestroyImmediate(upload->gameObject());
    engine::Screen::ResetForTests();
  }

  // The press takes effect in the frame ticked here, so isUploading can be checked as soon as this
  // returns.
  void Press() {
    gui.Press("Upload logs");
    engine_.Tick();
  }
  // Waits for the flag to fall, which happens on failure as well as success, so a test has to
  // check the outcome separately. False means the upload was still running when the limit of 5.0
  // ran out.
  bool UploadEnds() {
    return engine_.TickUntil([&] { return !upload->isUploading; }, 5.0);
  }
  std::string SentLog(std::size_t i = 0) const { return server.Received(kPath).at(i).body; }

  kits::logviewer::ImmediateGuiDriver gui;
  fixtures::TempFolder root;
  // Serves the folder declared above it; members are built in declaration order, so root has to
  // stay before server.
  fixtures::ContentServer server{root.path()};
  LogViewerUpload* upload = nullptr;
  kits::logviewer::LogViewer* viewer = nullptr;
};

TEST_F(LogViewerUploadTest, WithNoEntriesAnEmptyLogFieldIsSentAndTheIdShown) {
  EXPECT_EQ(upload->uploadLogContent.tooltip, "Upload logs");
  EXPECT_EQ(upload->uploadLogContent.text, "");
  Press();
  EXPECT_TRUE(upload->isUploading);
  ASSERT_TRUE(UploadEnds());
  ASSERT_EQ(server.Hits(kPath), 1);
  const auto received = server.Received(kPath);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, "log=");
  EXPECT_EQ(received[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(upload->_fileID, "file-42");
  EXPECT_TRUE(upload->_isShowUploadWin);
  EXPECT_TRUE(console.Contains(LogType::Log,
                               "Upload log complete , FILE ID ====> </color>  <color='#FF1A00'> file-42"));
}

TEST_F(LogViewerUploadTest, CapturedEntriesGoOutLabelledAndEscaped) {
  engine::Console::Error("first");
  engine::Console::Log("a < b");
  engine::Console::Error("second");
  engine::Console::Exception(std::runtime_error("boom"));
  Press();
  ASSERT_TRUE(UploadEnds());
  const std::string expected = Row("[Warn0]", "first", "") + Row("[Log]", "a &lt; b", "") +
                               Row("[Warn1]", "second", "") +
                               Row("[Exception]", "std::runtime_error: boom", "");
  // The rows are escaped as markup first and encoded as a form value second: a < b becomes a &lt;
  // b, and then its ampersand and semicolon are percent-encoded. The start line that the press
  // itself logs is not among the rows.
  EXPECT_EQ(SentLog(), "log=" + engine::FormUrlEncode(expected));
}

TEST_F(LogViewerUploadTest, APressDuringAnUploadOnlyLogsTheStartLine) {
  // The gate holds the first answer back, so the second press is certain to meet a running upload.
  server.SetFault(kPath, fixtures::Fault::GateAfter(0));
  Press();
  ASSERT_TRUE(server.WaitUntilHeld(kPath));
  Press();
  engine_.RunFrames(3, 1.0 / 60);
  EXPECT_EQ(console.Messages(LogType::Log).size() > 0, true);
  std::size_t starts = 0;
  // Each match adds 1. Two presses give two start lines but a single request, so the start line is
  // logged before the running upload is noticed.
  for (const std::string& line : console.Messages(LogType::Log)) starts += line == kStart;
  EXPECT_EQ(starts, 2u);
  server.OpenGate(kPath);
  ASSERT_TRUE(UploadEnds());
  // A second request queued behind the first would get these frames to go out before the hits are
  // counted.
  engine_.RunFrames(3, 1.0 / 60);
  EXPECT_EQ(server.Hits(kPath), 1);
  EXPECT_EQ(upload->_fileID, "file-42");
}

TEST_F(LogViewerUploadTest, AFailedUploadLogsTheErrorAndKeepsTheLastId) {
  // An id from an earlier upload, different from the one the server's file holds, shows that
  // failure neither clears nor replaces it.
  upload->_fileID = "file-7";
  server.SetFault(kPath, fixtures::Fault::Status(500));
  Press();
  ASSERT_TRUE(UploadEnds());
  EXPECT_EQ(server.Hits(kPath), 1);
  EXPECT_EQ(upload->_fileID, "file-7");
  EXPECT_FALSE(upload->_isShowUploadWin);
  EXPECT_TRUE(console.Contains(LogType::Log, "<color='#FA9100'> Upload log fail ,</color> HTTP/1.1 500"));
  EXPECT_FALSE(console.Contains(LogType::Log, "Upload log complete"));

  // Without an address the press is over within its own frame, and the hit count stays at the 1
  // left by the failed upload.
  ZuServicesSetting::TryResolve()->LogReportBaseUrl.reset();
  Press();
  EXPECT_FALSE(upload->isUploading);
  EXPECT_EQ(server.Hits(kPath), 1);
  EXPECT_TRUE(console.Contains(LogType::Log, "no log-report address set"));
}

TEST_F(LogViewerUploadTest, AViewerDestroyedDuringAnUploadReleasesItsRequest) {
  server.SetFault(kPath, fixtures::Fault::GateAfter(0));
  Press();
  ASSERT_TRUE(server.WaitUntilHeld(kPath));
  engine::GameObject* reporter = upload->gameObject();
  engine::DestroyImmediate(reporter);
  // The gate is never opened, so the connection closes because the destroyed component let go of
  // its request, not because an answer arrived.
  EXPECT_TRUE(server.WaitForClientClose(kPath));
  // The fixture's destructor reads upload->gameObject(), so a fresh component replaces the
  // destroyed one. The viewer pointer is left stale and must not be used after this.
  upload = engine::GameObject::Create("Reporter")->AddComponent<LogViewerUpload>();
}

TEST_F(LogViewerUploadTest, TheWindowIsCentredAndItsCloseButtonHidesIt) {
  // With this size the centring can be checked by hand: x is (1280 - 1080) / 2 = 100 and y is (720
  // - 300) / 2 = 210. The id's y of 150 below is half the window's height, measured from the
  // window's own corner.
  engine::Screen::SetResolution(1280, 720);
  upload->_fileID = "file-42";
  upload->_isShowUploadWin = true;
  engine_.Tick();
  const kits::logviewer::GuiDraw* window = gui.FindWindow(0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->text, "日志文件ID");
  EXPECT_EQ(window->rect.x, 100);
  EXPECT_EQ(window->rect.y, 210);
  EXPECT_EQ(window->rect.width, 1080);
  EXPECT_EQ(window->rect.height, 300);
  EXPECT_EQ(upload->_uoloadWinRect.y, 210);
  // The content is placed by the rectangle the previous pass stored.
  engine_.Tick();
  const kits::logviewer::GuiDraw* close = gui.Find("关闭");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->window, 0);
  EXPECT_EQ(close->rect.x, 1000);
  const kits::logviewer::GuiDraw* id = gui.Find("file-42");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->rect.x, 490);
  EXPECT_EQ(id->rect.y, 150);
  EXPECT_EQ(id->style.fontSize, 40);
  EXPECT_EQ(id->style.textColor, (engine::Color{0, 1, 0, 1}));
  // The upload button comes right after the viewer's info button.
  EXPECT_EQ(gui.Find("Upload logs")->rect.x, 2 * 3 * kits::logviewer::LogViewer::kSize);

  // Hiding the viewer takes the window away but leaves _isShowUploadWin set, so the window is back
  // for the close press once the viewer is shown again.
  viewer->Hide();
  engine_.Tick();
  EXPECT_EQ(gui.FindWindow(0), nullptr);
  viewer->Show();
  gui.Press("关闭");
  engine_.Tick();
  EXPECT_FALSE(upload->_isShowUploadWin);
  // The flag falls during the pass that handles the press; one more pass shows that the window is
  // no longer drawn.
  engine_.Tick();
  EXPECT_EQ(gui.FindWindow(0), nullptr);
}

}  // namespace
}  // namespace ZuFramework
