#include "core/zu_async_utils.h"

namespace ZuFramework {

int ZuAsyncUtils::CurrentManagedThreadId() {
  static std::atomic<int> next{1};
  thread_local const int id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

}  // namespace ZuFramework
