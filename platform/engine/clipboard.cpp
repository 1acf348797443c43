#include "engine/clipboard.h"

#include <mutex>
#include <utility>

namespace engine {

namespace {

std::mutex g_bufferMutex;
std::string g_buffer;  // guarded by g_bufferMutex

}  // namespace

std::string Clipboard::systemCopyBuffer() {
  std::lock_guard lock(g_bufferMutex);
  return g_buffer;
}

void Clipboard::SetSystemCopyBuffer(std::string text) {
  std::lock_guard lock(g_bufferMutex);
  g_buffer = std::move(text);
}

void Clipboard::ResetForTests() {
  SetSystemCopyBuffer({});
}

}  // namespace engine
