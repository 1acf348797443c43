// The message line: shows one text for 2 seconds of frame time, then asks
// LevelManager to close it. A new text restarts the 2 seconds. LevelManager
// makes it (ShowMessage) and ticks it once a frame.
//
//   manager.ShowMessage("Nothing selected yet");   // makes the line if none is open
//   manager.Update(EditorFrame{2.5f});              // the line is closed
#pragma once

#include <string>

namespace ZuFramework::Editor {

class LevelManager;

class UIMessage {
 public:
  static constexpr float kShowSeconds = 2;

  explicit UIMessage(LevelManager& manager) : manager_(manager) {}
  UIMessage(const UIMessage&) = delete;
  UIMessage& operator=(const UIMessage&) = delete;

  std::string showText;  // the text shown
  std::string showStr;
  bool isShow = false;
  float leftTime = kShowSeconds;

  void Show(const std::string& text);
  void Hide() { isShow = false; }
  // Counts the frame's duration down; once below 0 the line is closed, which
  // destroys this object.
  void Update(float deltaTime);

 private:
  LevelManager& manager_;
};

}  // namespace ZuFramework::Editor
