// LogViewerUpload: the log viewer's upload button and result window, on the
// viewer's object (it adds the viewer when missing). A press sends every
// captured entry, as HTML table rows in one form field "log", to the
// log-report service at ZuServicesSetting's LogReportBaseUrl + "/api/log_report";
// the file id it answers is shown in a window in the viewer's drawing pass.
//
//   auto* upload = reporter->AddComponent<ZuFramework::LogViewerUpload>();
//   std::string rows = ZuFramework::LogViewerUpload::BuildUploadText(viewer->entries());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/zu_component.h"
#include "engine/rect.h"
#include "engine/routine.h"
#include "kits/logviewer/log_viewer.h"

namespace ZuFramework {

class LogViewerUpload : public ZuComponent {
 public:
  static constexpr const char* kReportPath = "/api/log_report";

  // The toolbar button: no text, the icon uploadLogImage, the tooltip "Upload logs".
  kits::logviewer::GuiContent uploadLogContent;
  bool isUploading = false;
  bool _isShowUploadWin = false;
  engine::Rect _uoloadWinRect;  // the result window as last drawn
  std::int32_t _height = 300;
  std::string _fileID = "0";

  void AddRequiredComponents(engine::GameObject& object) override;
  void Awake() override;
  void OnDestroy() override;

  // The rows of every entry, in order. Messages and stack traces are
  // HTML-escaped ("&", "<", ">"), so a logged text cannot add markup to the report page.
  static std::string BuildUploadText(const std::vector<kits::logviewer::LogEntry>& entries);
  // The escaped form of a text inside a row.
  static void AppendEscaped(std::string& out, const std::string& text);
  // The report endpoint from the settings; "" when no base address is set.
  static std::string ReportUrl();

  // One upload; the request is released however the routine ends.
  engine::Routine UploadLog(std::string log);
  // The result window (id 0) centred vertically, 100 points in from each side.
  void ShowUploadWin();
  void WindowFunc(int windowId);

 private:
  void DrawButton(kits::logviewer::LogViewer& viewer);
  void OnDrawingPass(kits::logviewer::LogViewer& viewer);

  kits::logviewer::LogViewer* viewer_ = nullptr;
  engine::EventToken toolbarToken_ = 0;
  engine::EventToken passToken_ = 0;
};

}  // namespace ZuFramework
