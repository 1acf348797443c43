// zu-client: the headless game client. See --help.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "client_app.h"
#include "client_options.h"

namespace {
std::atomic<bool> g_stop{false};
extern "C" void OnStopSignal(int) {
  g_stop.store(true);
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  client::ClientOptions options;
  std::string error;
  if (!client::ParseClientOptions(args, options, error)) {
    std::fprintf(stderr, "zu-client: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(client::ClientHelpText().c_str(), stdout);
    return 0;
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  try {
    client::RunSummary summary = client::RunClient(options, &g_stop);
    std::fprintf(stderr, "%s; %s\n", client::SummaryLine(summary).c_str(),
                 client::SummaryEnding(summary, options).c_str());
    return client::ExitStatus(summary, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zu-client: %s\n", e.what());
    return 1;
  }
}
