// The system clipboard of the device, text only: what other apps (and the
// user) copy and paste. Headless, it is one process-wide text that a test can
// change to play another app copying.
//
//   engine::Clipboard::SetSystemCopyBuffer("invite code");
//   std::string pasted = engine::Clipboard::systemCopyBuffer();   // "" until something is copied
//
// Any thread; the text is guarded.
#pragma once

#include <string>

namespace engine {

class Clipboard {
 public:
  static std::string systemCopyBuffer();
  static void SetSystemCopyBuffer(std::string text);
  // Empty again.
  static void ResetForTests();
};

}  // namespace engine
