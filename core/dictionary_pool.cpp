#include "core/dictionary_pool.h"

#include <deque>
#include <mutex>
#include <utility>

namespace ZuFramework {

namespace {

struct Cache {
  std::mutex mutex;
  std::deque<DictionaryPool::Dictionary> kept;  // oldest first; guarded by mutex
};

// Never destroyed: worker threads may recycle while the process exits.
Cache& TheCache() {
  static Cache* cache = new Cache();
  return *cache;
}

}  // namespace

DictionaryPool::Dictionary DictionaryPool::Retrive() {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  if (cache.kept.empty()) return Dictionary();
  Dictionary taken = std::move(cache.kept.front());
  cache.kept.pop_front();
  return taken;
}

void DictionaryPool::Recycle(Dictionary& dictionary) {
  // clear() keeps the bucket array, which is what a reused map saves.
  dictionary.clear();
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  if (cache.kept.size() >= kMaxCount) return;
  cache.kept.push_back(std::move(dictionary));
  dictionary = Dictionary();
}

void DictionaryPool::Recycle(std::vector<Dictionary>& dictionaries) {
  for (Dictionary& dictionary : dictionaries) Recycle(dictionary);
  dictionaries.clear();
}

std::size_t DictionaryPool::Count() {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  return cache.kept.size();
}

void DictionaryPool::ResetForTests() {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  cache.kept.clear();
}

}  // namespace ZuFramework
