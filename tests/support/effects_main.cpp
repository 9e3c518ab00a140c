// The main of the effects tests: --expect-dpi=N, and a fresh platform for
// each test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "effects_platform.h"

namespace sim_test {
namespace {

// Stays 96 unless an --expect-dpi=N argument replaces it; with several such arguments the last one
// wins.
unsigned expected_dpi = 96;

// Appended to gtest's listeners, so ResetPlatform runs at the start of every test, before its
// body.
class ResetListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetPlatform(); }
};

}  // namespace

unsigned ExpectedDpi() { return expected_dpi; }

void ParseEffectsArguments(int* argc, char** argv) {
  constexpr char kFlag[] = "--expect-dpi=";
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    // The prefix length excludes the array's NUL. A value that isn't a number gives 0 through
    // strtoul.
    if (std::strncmp(argv[i], kFlag, sizeof(kFlag) - 1) == 0) {
      expected_dpi = static_cast<unsigned>(
          std::strtoul(argv[i] + sizeof(kFlag) - 1, nullptr, 10));
    } else {
      // The other arguments are compacted in place and keep their order.
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  // kept never exceeds the old argc, so this slot exists and argv stays null-terminated.
  argv[kept] = nullptr;
}

}  // namespace sim_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already taken out gtest's own flags, and --expect-dpi is not one of them.
  sim_test::ParseEffectsArguments(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new sim_test::ResetListener());
  return RUN_ALL_TESTS();
}
