// Local work that engine services run on a worker (file reads, download-cache
// hits) and the frame it belongs to. On the virtual clock such work is part of
// the frame that began it: before the next frame begins, the engine waits until
// every piece has finished and then reports each one, in the order they began.
// So a read begun in frame N reads as finished from the start of frame N+1 on,
// however fast or slow the machine is. On the wall clock, or with no engine,
// a piece reports itself the moment it finishes.
//
//   engine::LocalWork work = engine::LocalWork::Begin([state] { state->done = true; });
//   // on the worker, once the results are stored:
//   work.Finish();    // reports now (wall clock) or when the next frame begins (virtual clock)
//   // or, when the work turns out to need the network after all:
//   work.Release();   // holds no frame any more; the caller reports by itself, in real time
#pragma once

#include <functional>
#include <memory>

namespace engine {

namespace detail {
struct LocalWorkEntry;
}  // namespace detail

class LocalWork {
 public:
  // Holds nothing; Finish and Release do nothing.
  LocalWork() = default;
  // Any thread. `report` runs once, after Finish: on the main thread when the
  // next frame begins while an engine on the virtual clock exists, else at
  // once on the thread that calls Finish. It must not throw.
  static LocalWork Begin(std::function<void()> report);

  LocalWork(LocalWork&&) noexcept = default;
  LocalWork& operator=(LocalWork&& other) noexcept;
  LocalWork(const LocalWork&) = delete;
  LocalWork& operator=(const LocalWork&) = delete;
  // Releases work that has neither finished nor been released.
  ~LocalWork();

  // True while the work holds the engine's next frame (virtual clock, neither
  // finished nor released).
  bool holdsFrame() const;
  // Any thread. The work is done and its results are stored; the first call
  // of Finish or Release counts, later ones do nothing.
  void Finish();
  // Any thread. The work is not local after all (or was abandoned): the engine
  // stops waiting for it and `report` never runs.
  void Release();

 private:
  std::shared_ptr<detail::LocalWorkEntry> entry_;
};

namespace detail {

// The engine's side (engine.cpp). One engine per process, so one queue.
// Opened by an engine on the virtual clock; closed by its destructor, after
// which work still running reports when it finishes.
void OpenLocalWorkQueue();
void CloseLocalWorkQueue();
// Main thread, when a frame begins: waits until every piece that began has
// finished or was released (at most capSeconds of real time; what still runs
// then is released, with a console error), then runs the reports of the
// finished ones in the order they began. Pieces that begin meanwhile on other
// threads wait for the frame after.
void WaitForLocalWork(double capSeconds);

}  // namespace detail

}  // namespace engine
