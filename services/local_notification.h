// LocalNotification: one local notification as it travels between the
// notification component and its back end. Setting stringData (a JSON
// object's text) rebuilds data from its top-level members.
//
//   LocalNotification n;
//   n.SetStringData(R"({"title": "B", "level": 3})");   // data: level -> "3", title -> "B"
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/color.h"
#include "engine/local_clock.h"

namespace ZuFramework {

class LocalNotification {
 public:
  // The key in the component's table; unset on notifications read back from
  // the platform.
  std::optional<std::string> name;
  std::string title;
  std::string message;
  // When it fires; unset on notifications read back from the platform.
  std::optional<engine::LocalTime> date;
  engine::Color titleColor = engine::Color::clear();

  const std::optional<std::string>& stringData() const { return stringData_; }
  // The same text again changes nothing. Otherwise data is rebuilt: empty for
  // none or "", else each top-level member's value under its name (strings
  // as they are, other values in the JSON reader's compact text). A text
  // that is no JSON object leaves data empty and writes the error to the
  // engine's console.
  void SetStringData(std::optional<std::string> text);
  const std::map<std::string, std::string>& data() const { return data_; }

 private:
  std::optional<std::string> stringData_;
  std::map<std::string, std::string> data_;
};

}  // namespace ZuFramework
