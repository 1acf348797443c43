// zu-client: the headless game client. See --help.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "client_app.h"
#include "client_options.h"
#include "lua/interrupt.h"
#include "stop_signals.h"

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
  // Before the Lua state is made: a script stuck in a compiled loop can then
  // be interrupted too.
  lua::Interrupt::SetReachCompiledLoops(true);
  client::StopSignals signals;
  try {
    client::RunSummary summary = client::RunClient(options, &signals.stopRequested());
    signals.RunEnded();
    const std::string ending =
        signals.interrupted() ? "the scripts were interrupted" : client::SummaryEnding(summary, options);
    std::fprintf(stderr, "%s; %s\n", client::SummaryLine(summary).c_str(), ending.c_str());
    if (signals.interrupted()) return 128 + signals.signal();
    return client::ExitStatus(summary, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zu-client: %s\n", e.what());
    return 1;
  }
}
