// Resuming suspended coroutines without growing the stack.
//
//   tasks::ResumeHere(handle);   // runs now, or after the coroutine running on this thread suspends
//
// Every resumption this library makes goes through ResumeHere: the first call
// on a thread runs a loop that resumes one coroutine after another, and calls
// made from inside that loop only queue. A chain of continuations therefore
// runs flat, however long it is.
#pragma once

#include <coroutine>

namespace tasks {

// Resumes `handle` on the calling thread. Inside a resumption already running
// on this thread, it runs as soon as that one suspends or ends.
void ResumeHere(std::coroutine_handle<> handle);

}  // namespace tasks
