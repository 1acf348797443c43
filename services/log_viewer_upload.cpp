/*
 * Hooks a button and a result window into the log viewer's own drawing events. A press turns the
 * captured entries into HTML rows and starts the upload routine; its answer is stored in _fileID
 * and raises _isShowUploadWin, which the next drawing pass reads to show the window until its
 * close button clears the flag. isUploading lets one upload run at a time.
 */
#include "services/log_viewer_upload.h"

#include <utility>

#include "engine/component_lookup.h"
#include "engine/console.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/web_request.h"
#include "services/zu_services_setting.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

// Error has no label here because BuildUploadText writes a numbered one for it.
std::string_view LevelLabel(engine::LogType type) {
  switch (type) {
    case engine::LogType::Assert:
      return "[Assert]";
    case engine::LogType::Warning:
      return "[Warning]";
    case engine::LogType::Log:
      return "[Log]";
    case engine::LogType::Exception:
      return "[Exception]";
    case engine::LogType::Error:
      break;
  }
  return "";
}

// An empty text counts as blank too, since the search finds nothing.
bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

void LogViewerUpload::AddRequiredComponents(engine::GameObject& object) {
  engine::RequireComponent<kits::logviewer::LogViewer>(object);
}

void LogViewerUpload::Awake() {
  viewer_ = GetComponent<kits::logviewer::LogViewer>();
  // Without a viewer nothing is registered, and the null pointer makes OnDestroy skip the removal.
  if (viewer_ == nullptr) return;
  uploadLogContent = {"", viewer_->images().uploadLogImage, "Upload logs"};
  // The handlers capture this, so both tokens are kept for OnDestroy to remove them before the
  // component is gone.
  toolbarToken_ = viewer_->toolbarSlot().Add([this](kits::logviewer::LogViewer& v) { DrawButton(v); });
  passToken_ = viewer_->drawingPass().Add([this](kits::logviewer::LogViewer& v) { OnDrawingPass(v); });
}

void LogViewerUpload::OnDestroy() {
  // The viewer may be destroyed first, with its object; then its events are gone already.
  if (viewer_ != nullptr && GetComponent<kits::logviewer::LogViewer>() == viewer_) {
    viewer_->toolbarSlot().Remove(toolbarToken_);
    viewer_->drawingPass().Remove(passToken_);
  }
  viewer_ = nullptr;
}

void LogViewerUpload::DrawButton(kits::logviewer::LogViewer& viewer) {
  const float unit = viewer.size();
  // The rectangle is taken before the toolbar advances by the same width, so the next button
  // starts where this one ends. With a unit of 32 it is 96 by 64.
  const engine::Rect rect{viewer.toolbarX(), 0, 3 * unit, 2 * unit};
  viewer.AdvanceToolbar(3 * unit);
  if (kits::logviewer::Gui().Button(rect, uploadLogContent, viewer.barStyle())) {
    // The rows are built at the press, so entries logged during the upload are not in it.
    StartRoutine(UploadLog(BuildUploadText(viewer.entries())));
  }
}

void LogViewerUpload::OnDrawingPass(kits::logviewer::LogViewer&) {
  if (_isShowUploadWin) ShowUploadWin();
}

// Works one character at a time and never rereads its output, so an ampersand it writes is not
// escaped again: "a<b&c" becomes "a&lt;b&amp;c". Quotes stay as they are, since the text goes
// between tags and not into an attribute.
void LogViewerUpload::AppendEscaped(std::string& out, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

std::string LogViewerUpload::BuildUploadText(const std::vector<kits::logviewer::LogEntry>& entries) {
  std::string out;
  std::size_t errors = 0;
  for (const kits::logviewer::LogEntry& entry : entries) {
    out += "<tr>\n<td class=\"level\">";
    if (entry.type == engine::LogType::Error) {
      out += "[Warn";
      // The counter runs over Error entries alone, from 0: Log, Error, Warning, Error give [Log],
      // [Warn0], [Warning], [Warn1].
      out += std::to_string(errors++);
      out += ']';
    } else {
      out += LevelLabel(entry.type);
    }
    out += "</td><td class=\"msg\"><pre>";
    AppendEscaped(out, entry.message);
    out += "</pre></td><td class=\"stack\">\n";
    if (!IsBlank(entry.stackTrace)) {
      out += "<pre>";
      AppendEscaped(out, entry.stackTrace);
      out += "</pre></td>\n";
    }
    out += "</td></tr>\n";
  }
  return out;
}

std::string LogViewerUpload::ReportUrl() {
  std::string base = ZuServicesSetting::ValueOf(&ZuServicesSetting::LogReportBaseUrl);
  if (base.empty()) return "";
  while (!base.empty() && base.back() == '/') base.pop_back();
  // With trailing slashes gone and kReportPath starting with one, exactly one slash joins them: a
  // base ending in "//" and one ending in none give the same address.
  return base + kReportPath;
}

// Takes the text by value, so the routine's frame owns it and the caller's temporary may end
// before the request is sent.
engine::Routine LogViewerUpload::UploadLog(std::string log) {
  ZU_DCHECK_MAIN_THREAD();
  engine::Console::Log("<color='#FA9100'> Upload log start </color>");
  if (isUploading) co_return;
  // Set before the wait, so a second press meanwhile ends at the check above.
  isUploading = true;
  const std::string url = ReportUrl();
  if (url.empty()) {
    // No host is built in: without the setting the upload fails as a request would.
    isUploading = false;
    engine::Console::Log("<color='#FA9100'> Upload log fail ,</color> no log-report address set</color>");
    co_return;
  }
  // Lives in the routine's frame: released when the routine ends, also when it is stopped early.
  engine::WebRequest request = engine::WebRequest::PostForm(url, {{"log", std::move(log)}});
  request.Send();
  co_await request;
  // Cleared before the error is looked at, so a failed upload can be tried again.
  isUploading = false;
  if (!request.error().empty()) {
    engine::Console::Log("<color='#FA9100'> Upload log fail ,</color> " + request.error() + "</color>");
    co_return;
  }
  const std::string fileId = request.text();
  engine::Console::Log("<color='#FA9100'> Upload log complete , FILE ID ====> </color>  <color='#FF1A00'> " +
                       fileId + "</color> ");
  _fileID = fileId;
  // Raised after the id is stored; a failed upload leaves the previous id and the window as they
  // were.
  _isShowUploadWin = true;
}

void LogViewerUpload::ShowUploadWin() {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  // On a 1920 by 1080 screen with _height 300 the window is at x 100, y 390, and is 1720 wide.
  const engine::Rect rect{100, static_cast<float>((height - _height) / 2), static_cast<float>(width - 200),
                          static_cast<float>(_height)};
  _uoloadWinRect = kits::logviewer::Gui().Window(
      0, rect, [this](int id) { WindowFunc(id); }, "日志文件ID");
}

void LogViewerUpload::WindowFunc(int) {
  kits::logviewer::IImmediateGui& gui = kits::logviewer::Gui();
  const float w = _uoloadWinRect.width;
  const float h = _uoloadWinRect.height;
  // Positions count from the window's own corner: at a width of 1720 the close button spans 1640
  // to 1720, flush with the right edge.
  if (gui.Button({w - 80, 0, 80, 50}, kits::logviewer::GuiContent::Text("关闭"), {}))
    _isShowUploadWin = false;
  kits::logviewer::GuiStyle style;
  style.fontSize = 40;
  style.textColor = engine::Color{0, 1, 0, 1};
  gui.Label({w / 2 - 50, h / 2, 100, 100}, _fileID, style);
}

}  // namespace ZuFramework
