/*
 * Turns a notification's JSON text into a flat string map, so readers of data never handle JSON
 * types.
 */
#include "services/local_notification.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/console.h"

namespace ZuFramework {

namespace {

std::map<std::string, std::string> MembersOf(const std::string& text) {
  const nlohmann::json document = nlohmann::json::parse(text);
  if (!document.is_object()) throw std::invalid_argument("the notification's data is not a JSON object");
  std::map<std::string, std::string> members;
  for (const auto& [key, value] : document.items()) {
    members[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return members;
}

}  // namespace

void LocalNotification::SetStringData(std::optional<std::string> text) {
  // A text that failed to parse is stored too, so setting it again neither parses nor logs a
  // second time.
  if (text == stringData_) return;
  stringData_ = std::move(text);
  data_.clear();
  if (!stringData_ || stringData_->empty()) return;
  try {
    // Assigned only after the whole text is read: on a throw data_ stays cleared, with no partial
    // members.
    data_ = MembersOf(*stringData_);
  } catch (const std::exception& error) {
    engine::Console::Error(engine::Console::Describe(error));
  }
}

}  // namespace ZuFramework
