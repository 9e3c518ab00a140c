// message_instructions: the instruction counts behind the message-cost
// figures, for callgrind (valgrind --tool=callgrind). For every window and
// message it delivers a loop of 0 and a loop of N messages between
// callgrind's client requests, which zero the counters before the loop and
// dump them after it under a label "<window>/<message>/<count>"; bench/run
// reads the dumps and takes (count(N) - count(0)) / N as the instructions
// per message. Outside valgrind the requests do nothing.
//
//   message_instructions [N]    (default 100000)

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "message_targets.h"

int main(int argc, char** argv) {
  long count = argc > 1 ? std::atol(argv[1]) : 100000;
  if (count <= 0) {
    std::fputs("usage: message_instructions [N > 0]\n", stderr);
    return 2;
  }
  const MessageTarget targets[] = {HostWindow(), BareWindow()};
  for (const MessageTarget& target : targets) {
    for (const BenchMessage& message : kBenchMessages) {
      // One message first, so that no loop pays for a first-time path.
      Deliver(target, message, 1);
      for (long loop : {0L, count}) {
        std::string label = std::string(target.name) + "/" + message.name +
                            "/" + std::to_string(loop);
        CALLGRIND_ZERO_STATS;
        Deliver(target, message, loop);
        CALLGRIND_DUMP_STATS_AT(label.c_str());
        std::printf("%s\n", label.c_str());
      }
    }
  }
  return 0;
}
