// ZuTimeLimitData<T>: a value with the moment it was made and how long it
// stays valid, both in milliseconds (any clock the caller chooses, the same
// for both).
//
//   ZuTimeLimitData<std::string> token{"abc", nowMs, 60'000};   // valid for a minute
//   if (!token.IsExpiredAt(laterMs)) Use(token._data);
//
// A plain record: not locked.
#pragma once

#include <cstdint>

namespace ZuFramework {

template <class T>
struct ZuTimeLimitData {
  T _data{};
  std::int64_t _createTime = 0;        // milliseconds
  std::int64_t _periodOfValidity = 0;  // milliseconds

  // Still valid in the millisecond at which create time + period is reached.
  bool IsExpiredAt(std::int64_t nowMs) const { return nowMs - _createTime > _periodOfValidity; }
};

}  // namespace ZuFramework
