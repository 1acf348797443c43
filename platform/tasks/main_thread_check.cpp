#include "tasks/main_thread_check.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace tasks::detail {

void MainThreadCheckFailed(const char* function, const char* file, int line) {
  const auto thread = std::hash<std::thread::id>()(std::this_thread::get_id());
  std::fprintf(stderr, "main-thread check failed: %s called on thread %zx, not the main thread (%s:%d)\n",
               function, thread, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tasks::detail
