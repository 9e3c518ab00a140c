// The names of window messages, for the logs and the sequence checks.

#include <cstdint>

#include "sim/message_log.h"
#include "sim/names.h"

namespace sim {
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
  return Hex(message);
}

}  // namespace sim
