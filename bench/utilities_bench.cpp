// AES-CBC and MD5 throughput, and the cost of ThreadLoom's queue and per-frame run.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/aes_cbc_cipher.h"
#include "core/thread_loom.h"
#include "core/zu_async_utils.h"
#include "engine/engine.h"

namespace {

using ZuFramework::AesCbcCipher;

void BM_AesCbcEncrypt(benchmark::State& state) {
  std::vector<std::uint8_t> plain(static_cast<size_t>(state.range(0)), 0x5a);
  std::vector<std::uint8_t> key(32, 'k'), iv(16, 'i');
  for (auto _ : state) benchmark::DoNotOptimize(AesCbcCipher::Encrypt(plain, key, iv));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AesCbcEncrypt)->Arg(64)->Arg(1024)->Arg(64 * 1024);

void BM_AesCbcDecryptIntoSpan(benchmark::State& state) {
  std::vector<std::uint8_t> plain(static_cast<size_t>(state.range(0)), 0x5a);
  std::vector<std::uint8_t> key(32, 'k'), iv(16, 'i');
  auto sealed = AesCbcCipher::Encrypt(plain, key, iv);
  std::vector<std::uint8_t> out(plain.size());
  for (auto _ : state) benchmark::DoNotOptimize(AesCbcCipher::Decrypt(sealed, key, iv, out));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AesCbcDecryptIntoSpan)->Arg(64)->Arg(1024)->Arg(64 * 1024);

void BM_Md5(benchmark::State& state) {
  std::vector<std::uint8_t> data(static_cast<size_t>(state.range(0)), 0x33);
  for (auto _ : state) benchmark::DoNotOptimize(ZuFramework::Md5::Of(data));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Md5)->Arg(64)->Arg(64 * 1024);

// One frame that runs `range` queued actions.
void BM_ThreadLoomFrame(benchmark::State& state) {
  ZuFramework::ZuAsyncUtils::SetMainThreadID(ZuFramework::ZuAsyncUtils::CurrentManagedThreadId());
  engine::Engine engine;
  engine::GameObject::Create("Launch")->AddComponent<ZuFramework::ThreadLoom>();
  int ran = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i)
      ZuFramework::ThreadLoom::QueueOnMainThread([&ran] { ++ran; });
    engine.Tick();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ZuFramework::ThreadLoom::ResetForTests();
}
BENCHMARK(BM_ThreadLoomFrame)->Arg(1)->Arg(100)->Arg(1000);

}  // namespace
