// The effects tests' platform under Wine (or Windows): the real one, set up
// by the test runner.

#include "effects_platform.h"

namespace sim_test {

// Windows keeps its state between tests; each test cleans up after itself.
void ResetPlatform() {}

}  // namespace sim_test
