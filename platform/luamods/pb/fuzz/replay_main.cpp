// Replays fuzz inputs through LLVMFuzzerTestOneInput without libFuzzer: every file named on the command
// line, or every file in a named folder (sorted, so runs are repeatable). Exits non-zero when none ran.
// Under LeakSanitizer it checks for leaks after the set-up and after every input, while the harness's Lua
// state is alive, as libFuzzer does whenever an input leaves more allocations than frees.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present when LeakSanitizer is linked in (the sanitizer build); non-zero when it reported leaks.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

bool Leaked(const char* after) {
  if (__lsan_do_recoverable_leak_check == nullptr || __lsan_do_recoverable_leak_check() == 0) return false;
  std::fprintf(stderr, "pb_fuzz_replay: leak found after %s\n", after);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  if (Leaked("the set-up")) return 1;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::directory_iterator(p))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else {
      inputs.push_back(p);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  for (const auto& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (Leaked(p.c_str())) return 1;
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  return inputs.empty() ? 1 : 0;
}
