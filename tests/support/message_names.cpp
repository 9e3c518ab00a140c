// Message names for the sequence checks: the sim's own table, in both
// builds.

#include <cstdio>

#include "sequence_check.h"

namespace sim_test {
namespace {

struct MessageNameRow {
  UINT message;
  const char* name;
};

#define MESSAGE(message) {message, #message},
constexpr MessageNameRow kMessageNames[] = {
#include "message_table.inc"
};
#undef MESSAGE

}  // namespace

std::string MessageName(UINT message) {
  for (const MessageNameRow& row : kMessageNames) {
    if (row.message == message) return row.name;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "0x%x", message);
  return buffer;
}

}  // namespace sim_test
