#ifndef QUENLO_TESTS_SUPPORT_EFFECTS_PLATFORM_H_
#define QUENLO_TESTS_SUPPORT_EFFECTS_PLATFORM_H_

// What differs between the two builds of an effects test, kept out of the
// test's source: the DPI the monitor has, and the fresh start of each test.

namespace sim_test {

// The DPI that the test run expects of the monitor: --expect-dpi=N on the
// command line (default 96). Natively the sim's monitor is given it; under
// Wine the prefix has it already (QUENLO_WINE_DPI).
unsigned ExpectedDpi();

// Parses and removes --expect-dpi=N from the arguments.
void ParseEffectsArguments(int* argc, char** argv);

// Before each test: natively a fresh sim with the expected DPI; nothing
// under Wine.
void ResetPlatform();

}  // namespace sim_test

#endif  // QUENLO_TESTS_SUPPORT_EFFECTS_PLATFORM_H_
