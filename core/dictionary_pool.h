// DictionaryPool: a process-wide pool of string-keyed dictionaries, so that
// short-lived maps (one per row of a database query) reuse their storage.
//
//   DictionaryPool::Dictionary row = DictionaryPool::Retrive();  // kept or new, empty
//   row["id"] = std::int64_t{7};
//   DictionaryPool::Recycle(row);          // emptied; kept while fewer than 150 wait
//   DictionaryPool::Recycle(rows);         // each in order, then the list is emptied
//
// Any thread. The pool hands out the dictionary that has waited longest.
#pragma once

#include <any>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZuFramework {

class DictionaryPool {
 public:
  // A string-keyed dictionary of any values.
  using Dictionary = std::unordered_map<std::string, std::any>;
  // The most dictionaries kept.
  static constexpr std::size_t kMaxCount = 150;

  DictionaryPool() = delete;

  // The dictionary that has waited longest, or a new empty one.
  static Dictionary Retrive();
  // Empties the dictionary (also when the pool is full and drops it) and
  // keeps its storage while the pool holds fewer than kMaxCount.
  static void Recycle(Dictionary& dictionary);
  // Recycles each dictionary in list order, then empties the list.
  static void Recycle(std::vector<Dictionary>& dictionaries);

  // How many are kept now.
  static std::size_t Count();
  // Drops every kept dictionary; for tests.
  static void ResetForTests();
};

}  // namespace ZuFramework
