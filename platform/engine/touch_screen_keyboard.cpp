/*
 * Tracks the keyboard opened last through one weak reference, and visible() reports it only while
 * its status is still Visible. Open pushes the previous keyboard to LostFocus before installing
 * the new one, and later endings go through Close.
 */
#include "engine/touch_screen_keyboard.h"

#include <utility>

#include "tasks/main_thread_check.h"

namespace engine {

namespace {

bool g_supported = false;
// Weak, so callers own the keyboard: once they drop it, visible() returns null even if it was
// never closed.
std::weak_ptr<TouchScreenKeyboard> g_last;  // the keyboard opened last

}  // namespace

bool TouchScreenKeyboard::isSupported() {
  return g_supported;
}

void TouchScreenKeyboard::SetSupportedForTests(bool supported) {
  g_supported = supported;
}

void TouchScreenKeyboard::ResetForTests() {
  g_supported = false;
  g_last.reset();
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(std::string text, TouchScreenKeyboardType type,
                                                               bool autocorrection, bool multiline,
                                                               bool secure) {
  ZU_DCHECK_MAIN_THREAD();
  // Has to run before g_last is replaced, since visible() can reach only the keyboard stored
  // there.
  if (auto before = visible()) before->Close(Status::LostFocus);
  std::shared_ptr<TouchScreenKeyboard> keyboard(new TouchScreenKeyboard);
  keyboard->text_ = std::move(text);
  keyboard->type_ = type;
  keyboard->autocorrection_ = autocorrection;
  keyboard->multiline_ = multiline;
  keyboard->secure_ = secure;
  g_last = keyboard;
  return keyboard;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::visible() {
  auto last = g_last.lock();
  return last && last->active() ? last : nullptr;
}

void TouchScreenKeyboard::SetActive(bool active) {
  if (!active) Close(Status::LostFocus);
}

void TouchScreenKeyboard::TypeForTests(std::string text) {
  if (active()) text_ = std::move(text);
}

void TouchScreenKeyboard::Close(Status status) {
  // The first ending wins: a Done keyboard stays Done when Open or SetActive(false) closes it
  // later.
  if (active()) status_ = status;
}

}  // namespace engine
