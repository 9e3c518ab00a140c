// message_cost_benchmark: time per window message through Quenlo's window
// procedure and through the bare window's, on the null platform (Google
// Benchmark). One benchmark per window and message, named
// "<window>/<message>".

#include <benchmark/benchmark.h>

#include <string>

#include "message_targets.h"

namespace {

// Delivers one message per iteration, through the class procedure's
// address as the message loop's dispatch does.
void DeliverMessages(benchmark::State& state, MessageTarget target,
                     BenchMessage message) {
  WNDPROC volatile procedure = target.procedure;
  for (auto _ : state) {
    benchmark::DoNotOptimize(procedure(target.window, message.message,
                                       message.wparam, message.lparam));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const MessageTarget& target : {HostWindow(), BareWindow()}) {
    for (const BenchMessage& message : kBenchMessages) {
      benchmark::RegisterBenchmark(
          (std::string(target.name) + "/" + message.name).c_str(),
          DeliverMessages, target, message);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
