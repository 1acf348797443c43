// A value that expires a fixed time after it was last set, on the kit's
// uptime (ZuTimeUtils::GetUptime, milliseconds).
//
//   ZuTimeLimitData<std::string> token("abc", 1000);   // valid for 1000 ms
//   if (!token.isExpired()) Use(token.data());
//   token.UpdateData("def");                            // valid again, same period
//
// Still valid in the millisecond at which set time + period equals the
// uptime. Not locked: one thread at a time (ZuTimeLimitCache locks its own).
// Every read of the expiry asks the native bridge for the uptime; its error
// reaches the caller.
#pragma once

#include <cstdint>
#include <utility>

#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Core {

template <class TData>
class ZuTimeLimitData {
 public:
  // Empty and expired.
  ZuTimeLimitData() = default;
  ZuTimeLimitData(TData data, std::int64_t periodOfValidity) { Init(std::move(data), periodOfValidity); }

  void Init(TData data, std::int64_t periodOfValidity) {
    _data = std::move(data);
    _periodOfValidity = periodOfValidity;
    _createTime = ZuTimeUtils::GetUptime();
  }
  // The period stays.
  void UpdateData(TData data) {
    _data = std::move(data);
    _createTime = ZuTimeUtils::GetUptime();
  }
  void Clear() {
    _data = TData{};
    _createTime = 0;
  }

  bool isExpired() const {
    return _createTime == 0 || _createTime + _periodOfValidity < ZuTimeUtils::GetUptime();
  }

  // The value while it is valid; once expired the value is dropped and the
  // empty value returned.
  TData data() {
    if (!isExpired()) return _data;
    _data = TData{};
    return TData{};
  }
  // Stores the value as UpdateData does.
  void data(TData value) { UpdateData(std::move(value)); }

  std::int64_t periodOfValidity() const { return _periodOfValidity; }

 private:
  TData _data{};
  std::int64_t _createTime = 0;  // uptime of the last store; 0 = never set or cleared
  std::int64_t _periodOfValidity = 0;
};

}  // namespace Zuvanti::Tessel::Core
