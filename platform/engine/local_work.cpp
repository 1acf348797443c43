/*
 * Keeps one process-wide list of background work that the next frame has to wait for, guarded by a
 * single mutex. Begin adds an entry while the queue is open, a worker settles it through Finish or
 * Release, and WaitForLocalWork takes the settled ones out and reports those that finished.
 * Entries begun while the queue is closed, or dropped from it while still running, are unbound,
 * and Finish runs their report directly on its own thread.
 */
#include "engine/local_work.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/guarded_call.h"

namespace engine {

namespace detail {

struct LocalWorkEntry {
  enum class Status { Running, Finished, Released };
  std::function<void()> report;
  Status status = Status::Running;  // guarded by the queue's mutex
  bool bound = false;               // in the queue; guarded by the queue's mutex
};

namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<LocalWorkEntry>> entries;  // in the order they began
  bool open = false;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void OpenLocalWorkQueue() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.open = true;
}

void CloseLocalWorkQueue() {
  Queue& q = TheQueue();
  std::deque<std::shared_ptr<LocalWorkEntry>> entries;
  {
    std::lock_guard lock(q.mutex);
    q.open = false;
    // What finished but was not reported yet reports now; what still runs
    // reports itself when it finishes.
    for (auto& entry : q.entries) {
      entry->bound = false;
      if (entry->status == LocalWorkEntry::Status::Finished) entries.push_back(entry);
    }
    q.entries.clear();
  }
  // Reports run only after the mutex is let go: one that began new work would otherwise block on
  // the mutex its own thread holds.
  for (auto& entry : entries) Guarded(entry->report);
}

void WaitForLocalWork(double capSeconds) {
  Queue& q = TheQueue();
  std::vector<std::shared_ptr<LocalWorkEntry>> taken;
  std::size_t abandoned = 0;
  {
    std::unique_lock lock(q.mutex);
    // Fixes how many entries this frame waits for. The wait releases the mutex, so others may be
    // appended meanwhile: with a count of 3, a fourth lands at index 3, is not looked at and stays
    // for the following frame.
    const std::size_t count = q.entries.size();
    if (count == 0) return;
    auto settled = [&] {
      for (std::size_t i = 0; i < count; ++i) {
        if (q.entries[i]->status == LocalWorkEntry::Status::Running) return false;
      }
      return true;
    };
    // The result is not needed: after a timeout the loop below sees from each status which entries
    // are still running.
    q.changed.wait_for(lock, std::chrono::duration<double>(capSeconds), settled);
    for (std::size_t i = 0; i < count; ++i) {
      auto& entry = q.entries[i];
      entry->bound = false;  // an abandoned one reports itself when it finishes
      if (entry->status == LocalWorkEntry::Status::Running) {
        ++abandoned;
      } else if (entry->status == LocalWorkEntry::Status::Finished) {
        taken.push_back(entry);
      }
    }
    q.entries.erase(q.entries.begin(), q.entries.begin() + static_cast<std::ptrdiff_t>(count));
  }
  if (abandoned > 0) {
    Console::Error(std::to_string(abandoned) + " local read(s) still running after " +
                   std::to_string(static_cast<int>(capSeconds)) +
                   " s; the frame goes on and they report when they finish");
  }
  for (auto& entry : taken) Guarded(entry->report);
}

}  // namespace detail

using detail::LocalWorkEntry;

LocalWork LocalWork::Begin(std::function<void()> report) {
  LocalWork work;
  work.entry_ = std::make_shared<LocalWorkEntry>();
  work.entry_->report = std::move(report);
  auto& q = detail::TheQueue();
  std::lock_guard lock(q.mutex);
  if (q.open) {
    work.entry_->bound = true;
    q.entries.push_back(work.entry_);
  }
  return work;
}

LocalWork& LocalWork::operator=(LocalWork&& other) noexcept {
  if (this != &other) {
    // The work held so far is released first, or a frame would wait up to the cap for an entry
    // that lost its handle.
    Release();
    entry_ = std::move(other.entry_);
  }
  return *this;
}

LocalWork::~LocalWork() {
  Release();
}

bool LocalWork::holdsFrame() const {
  if (!entry_) return false;
  auto& q = detail::TheQueue();
  std::lock_guard lock(q.mutex);
  return entry_->bound && entry_->status == LocalWorkEntry::Status::Running;
}

void LocalWork::Finish() {
  if (!entry_) return;
  auto& q = detail::TheQueue();
  {
    std::lock_guard lock(q.mutex);
    // A second Finish, or one after Release, stops here, so the report runs at most once.
    if (entry_->status != LocalWorkEntry::Status::Running) return;
    entry_->status = LocalWorkEntry::Status::Finished;
    if (entry_->bound) {
      q.changed.notify_all();
      return;  // the engine reports it when the next frame begins
    }
  }
  detail::Guarded(entry_->report);
}

void LocalWork::Release() {
  if (!entry_) return;
  auto& q = detail::TheQueue();
  std::lock_guard lock(q.mutex);
  if (entry_->status != LocalWorkEntry::Status::Running) return;
  entry_->status = LocalWorkEntry::Status::Released;
  // A released entry counts as settled for the waiter too, so it has to be woken just as in
  // Finish.
  if (entry_->bound) q.changed.notify_all();
}

}  // namespace engine
