// Costs of the task library's hot paths on the main thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "tasks/async_lock.h"
#include "tasks/frame_waits.h"
#include "tasks/main_loop.h"
#include "tasks/main_thread_queue.h"
#include "tasks/task.h"

namespace {

tasks::Task<int> AddOne(tasks::Task<int> previous) {
  co_return co_await previous + 1;
}

void Bind() {
  tasks::MainLoop::Main().Reset();
  tasks::MainLoop::Main().BindToCurrentThread();
}

// One task completing and resuming its awaiter, in a chain of range(0).
void BM_ContinuationChain(benchmark::State& state) {
  Bind();
  const auto length = state.range(0);
  for (auto _ : state) {
    tasks::CompletionSource<int> start;
    tasks::Task<int> chain = start.GetTask();
    for (std::int64_t i = 0; i < length; ++i) chain = AddOne(std::move(chain));
    start.TrySetResult(0);
    benchmark::DoNotOptimize(chain.Result());
  }
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_ContinuationChain)->Arg(1000)->Arg(100000);

// One frame in which range(0) tasks waiting for the next frame resume and
// wait again.
void BM_FrameWithWaitingTasks(benchmark::State& state) {
  Bind();
  auto& loop = tasks::MainLoop::Main();
  bool stop = false;
  auto body = [&]() -> tasks::Task<void> {
    while (!stop) co_await tasks::NextFrame();
  };
  std::vector<tasks::Task<void>> waiting;
  for (std::int64_t i = 0; i < state.range(0); ++i) waiting.push_back(body());
  for (auto _ : state) {
    loop.DrainPosted();
    loop.RunPoint(tasks::FramePoint::Update);
  }
  stop = true;
  loop.DrainPosted();
  loop.RunPoint(tasks::FramePoint::Update);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithWaitingTasks)->Arg(100)->Arg(10000);

// Posting and draining 10,000 main-thread actions.
void BM_PostAndDrain(benchmark::State& state) {
  Bind();
  auto& loop = tasks::MainLoop::Main();
  std::int64_t counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) loop.Post([&counter] { ++counter; });
    loop.DrainPosted();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PostAndDrain);

// 1,000 actions posted to a MainThreadQueue and drained in one pass, beside
// the plain form it replaced: a mutex, a vector, a swap and a loop.
void BM_MainThreadQueuePostAndDrain(benchmark::State& state) {
  tasks::MainThreadQueue<std::function<void()>> queue;
  std::int64_t counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) queue.Post([&counter] { ++counter; });
    queue.Drain([](const std::function<void()>& action) { action(); });
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MainThreadQueuePostAndDrain);

void BM_ReferenceMutexVectorPostAndDrain(benchmark::State& state) {
  std::mutex mutex;
  std::vector<std::function<void()>> posted;
  std::vector<std::function<void()>> batch;
  std::int64_t counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      std::lock_guard lock(mutex);
      posted.push_back([&counter] { ++counter; });
    }
    {
      std::lock_guard lock(mutex);
      batch.swap(posted);
    }
    for (const auto& action : batch) action();
    batch.clear();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReferenceMutexVectorPostAndDrain);

// Taking and releasing a free asynchronous lock.
void BM_AsyncLockUncontended(benchmark::State& state) {
  tasks::AsyncLock lock;
  for (auto _ : state) {
    tasks::AsyncLock::Releaser held = lock.LockAsync().Result();
    benchmark::DoNotOptimize(held.OwnsLock());
  }
}
BENCHMARK(BM_AsyncLockUncontended);

}  // namespace
