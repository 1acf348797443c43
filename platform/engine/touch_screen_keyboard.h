// The platform touch keyboard: a keyboard opened over the app for one text,
// its status and text read every frame. Headless it is a stand-in: not
// supported unless switched on (tests do), and typed into through test hooks.
//
//   engine::TouchScreenKeyboard::SetSupportedForTests(true);
//   auto kb = engine::TouchScreenKeyboard::Open("hi", engine::TouchScreenKeyboardType::Default);
//   kb->TypeForTests("hello"); kb->PressDoneForTests();
//   if (kb->status() == engine::TouchScreenKeyboard::Status::Done) Use(kb->text());
//
// At most one keyboard is visible: opening another takes the focus from it.
// The text is never logged. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace engine {

enum class TouchScreenKeyboardType {
  Default = 0,
  ASCIICapable = 1,
  NumbersAndPunctuation = 2,
  URL = 3,
  NumberPad = 4,
  PhonePad = 5,
  NamePhonePad = 6,
  EmailAddress = 7,
};

class TouchScreenKeyboard {
 public:
  enum class Status { Visible = 0, Done = 1, Canceled = 2, LostFocus = 3 };

  // Whether the platform has a touch keyboard (false unless switched on).
  static bool isSupported();
  static void SetSupportedForTests(bool supported);
  // Not supported and no keyboard open again.
  static void ResetForTests();

  // Opens a visible keyboard showing the text; the one visible before loses
  // the focus. Works whether or not it is supported (callers ask first).
  static std::shared_ptr<TouchScreenKeyboard> Open(
      std::string text, TouchScreenKeyboardType type = TouchScreenKeyboardType::Default,
      bool autocorrection = true, bool multiline = false, bool secure = false);
  // The keyboard opened last, while it is visible; null otherwise.
  static std::shared_ptr<TouchScreenKeyboard> visible();

  Status status() const { return status_; }
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  // Visible and taking input; setting false closes it (LostFocus).
  bool active() const { return status_ == Status::Visible; }
  void SetActive(bool active);

  // How it was opened.
  TouchScreenKeyboardType type() const { return type_; }
  bool autocorrection() const { return autocorrection_; }
  bool multiline() const { return multiline_; }
  bool secure() const { return secure_; }

  // ---- Test hooks, as the user would: each acts only while it is visible.
  void TypeForTests(std::string text);
  void PressDoneForTests() { Close(Status::Done); }
  void CancelForTests() { Close(Status::Canceled); }
  void LoseFocusForTests() { Close(Status::LostFocus); }

 private:
  TouchScreenKeyboard() = default;
  void Close(Status status);

  std::string text_;
  TouchScreenKeyboardType type_ = TouchScreenKeyboardType::Default;
  bool autocorrection_ = true, multiline_ = false, secure_ = false;
  Status status_ = Status::Visible;
};

}  // namespace engine
