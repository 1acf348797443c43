#include "tasks/main_loop.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "tasks/main_thread_queue.h"
#include "tasks/resume.h"

namespace tasks {

namespace {

constexpr std::size_t kPointCount = 4;

std::size_t IndexOf(FramePoint point) {
  return static_cast<std::size_t>(point);
}

struct FailureHandlerSlot {
  std::mutex mutex;
  UnobservedFailureHandler handler;
};

FailureHandlerSlot& HandlerSlot() {
  // Never destroyed: pool threads may report while the process exits.
  static auto* slot = new FailureHandlerSlot();
  return *slot;
}

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

struct MainLoop::Impl {
  std::atomic<std::thread::id> mainThread{std::thread::id()};
  std::atomic<std::int64_t> frameNumber{0};

  mutable std::mutex timeMutex;
  FrameTime time;

  struct Posted {
    std::function<void()> action;
    std::coroutine_handle<> resume;
    bool destroyOnReset = false;
  };
  // A failing action is reported and the drain goes on.
  MainThreadQueue<Posted> posted{&ReportUnobservedFailure};
  std::atomic<WakeFunction> wake{nullptr};

  void Wake() const {
    if (WakeFunction fn = wake.load()) fn();
  }

  std::mutex waitersMutex;
  std::array<std::vector<FrameWaiter*>, kPointCount> waiters;
  // The batch a RunPoint is going through, so RemoveWaiter can clear entries
  // of waiters that were destroyed meanwhile.
  std::array<std::vector<FrameWaiter*>*, kPointCount> running{};
};

MainLoop::MainLoop() : impl_(std::make_unique<Impl>()) {}

// Suspended coroutines are left alone here: destroying them could run code
// against objects that are already gone.
MainLoop::~MainLoop() = default;

MainLoop& MainLoop::Main() {
  static auto* loop = new MainLoop();
  return *loop;
}

void MainLoop::BindToCurrentThread() {
  impl_->mainThread.store(std::this_thread::get_id());
}

bool MainLoop::HasMainThread() const {
  return impl_->mainThread.load() != std::thread::id();
}

bool MainLoop::IsMainThread() const {
  std::thread::id bound = impl_->mainThread.load();
  return bound != std::thread::id() && bound == std::this_thread::get_id();
}

void MainLoop::Post(std::function<void()> action) {
  if (!action) return;
  impl_->posted.Post({std::move(action), {}});
  impl_->Wake();
}

void MainLoop::PostResume(std::coroutine_handle<> handle, bool destroyOnReset) {
  if (!handle) return;
  impl_->posted.Post({{}, handle, destroyOnReset});
  impl_->Wake();
}

void MainLoop::SetWakeFunction(WakeFunction wake) {
  impl_->wake.store(wake);
}

void MainLoop::AddWaiter(FramePoint point, FrameWaiter& waiter) {
  std::lock_guard lock(impl_->waitersMutex);
  impl_->waiters[IndexOf(point)].push_back(&waiter);
}

void MainLoop::SetFrameTime(const FrameTime& now) {
  std::lock_guard lock(impl_->timeMutex);
  impl_->time = now;
}

FrameTime MainLoop::Now() const {
  std::lock_guard lock(impl_->timeMutex);
  return impl_->time;
}

std::int64_t MainLoop::FrameNumber() const {
  return impl_->frameNumber.load();
}

std::size_t MainLoop::PostedCount() const {
  return impl_->posted.Size();
}

void MainLoop::DrainPosted() {
  impl_->frameNumber.fetch_add(1);
  impl_->posted.Drain([](Impl::Posted& item) {
    if (item.resume) {
      ResumeHere(item.resume);
    } else {
      item.action();
    }
  });
}

void MainLoop::RunPoint(FramePoint point) {
  const std::size_t index = IndexOf(point);
  std::vector<FrameWaiter*> batch;
  {
    std::lock_guard lock(impl_->waitersMutex);
    if (impl_->waiters[index].empty()) return;
    batch.swap(impl_->waiters[index]);
    impl_->running[index] = &batch;
  }
  const FrameTime now = Now();
  for (std::size_t i = 0; i < batch.size(); ++i) {
    FrameWaiter* waiter;
    {
      std::lock_guard lock(impl_->waitersMutex);
      waiter = batch[i];
    }
    if (waiter == nullptr) continue;
    bool due = true;
    try {
      due = waiter->Poll(now);
    } catch (...) {
      // The waits of this library never throw from Poll; a foreign waiter
      // that does is resumed so that it is not lost.
      ReportUnobservedFailure(std::current_exception());
    }
    if (!due) continue;
    {
      std::lock_guard lock(impl_->waitersMutex);
      batch[i] = nullptr;
    }
    waiter->Resume();
  }
  std::lock_guard lock(impl_->waitersMutex);
  impl_->running[index] = nullptr;
  auto& list = impl_->waiters[index];
  // Waiters added while this point ran come after the ones that were
  // already waiting, so the order of addition holds.
  std::erase(batch, nullptr);
  batch.insert(batch.end(), list.begin(), list.end());
  list.swap(batch);
}

void MainLoop::RemoveWaiter(FramePoint point, FrameWaiter& waiter) {
  const std::size_t index = IndexOf(point);
  std::lock_guard lock(impl_->waitersMutex);
  std::erase(impl_->waiters[index], &waiter);
  if (impl_->running[index] != nullptr) {
    std::replace(impl_->running[index]->begin(), impl_->running[index]->end(), &waiter,
                 static_cast<FrameWaiter*>(nullptr));
  }
}

void MainLoop::Reset() {
  // Destroying a coroutine can complete tasks whose awaiters then post or
  // wait again; a few passes take those too. Work that keeps re-queuing
  // itself forever is left after the last pass.
  constexpr int kPasses = 64;
  for (int pass = 0; pass < kPasses; ++pass) {
    std::vector<Impl::Posted> posted = impl_->posted.TakeAll();
    std::array<std::vector<FrameWaiter*>, kPointCount> waiters;
    {
      std::lock_guard lock(impl_->waitersMutex);
      waiters.swap(impl_->waiters);
    }
    bool any = !posted.empty();
    for (auto& list : waiters) any = any || !list.empty();
    if (!any) return;
    for (Impl::Posted& item : posted) {
      if (item.resume && item.destroyOnReset) item.resume.destroy();
    }
    posted.clear();
    for (auto& list : waiters) {
      for (FrameWaiter* waiter : list) waiter->Drop();
    }
  }
}

void SetUnobservedFailureHandler(UnobservedFailureHandler handler) {
  FailureHandlerSlot& slot = HandlerSlot();
  std::lock_guard lock(slot.mutex);
  slot.handler = std::move(handler);
}

void ReportUnobservedFailure(std::exception_ptr error) {
  if (!error) return;
  UnobservedFailureHandler handler;
  {
    FailureHandlerSlot& slot = HandlerSlot();
    std::lock_guard lock(slot.mutex);
    handler = slot.handler;
  }
  if (handler) {
    try {
      handler(error);
      return;
    } catch (...) {
      // A failing handler falls back to the default line below.
    }
  }
  std::cerr << "unobserved task failure: " << Describe(error) << std::endl;
}

}  // namespace tasks
