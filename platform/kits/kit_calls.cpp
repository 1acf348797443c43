/*
 * Keeps the calls in recorded order behind one mutex. Readers get copies made under the lock, so a
 * result stays valid while other threads record more or clear the log.
 */
#include "kits/kit_calls.h"

#include <algorithm>
#include <utility>

namespace kits {

void KitCallLog::Record(std::string name, std::vector<std::string> args) {
  std::lock_guard lock(callsMutex_);
  calls_.push_back({std::move(name), std::move(args)});
}

std::vector<KitCall> KitCallLog::calls() const {
  std::lock_guard lock(callsMutex_);
  return calls_;
}

std::vector<std::string> KitCallLog::names() const {
  std::lock_guard lock(callsMutex_);
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const auto& call : calls_) out.push_back(call.name);
  return out;
}

int KitCallLog::Count(std::string_view name) const {
  std::lock_guard lock(callsMutex_);
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const KitCall& c) { return c.name == name; }));
}

std::optional<KitCall> KitCallLog::Last(std::string_view name) const {
  std::lock_guard lock(callsMutex_);
  // Walks from the back, so the first match is the newest: after A, B, A a search for A gives the
  // third call.
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->name == name) return *it;
  }
  return std::nullopt;
}

void KitCallLog::Clear() {
  std::lock_guard lock(callsMutex_);
  calls_.clear();
}

}  // namespace kits
