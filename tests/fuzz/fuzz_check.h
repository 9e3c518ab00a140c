#ifndef QUENLO_TESTS_FUZZ_FUZZ_CHECK_H_
#define QUENLO_TESTS_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// Ends the fuzz run with the failed condition: libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                             \
      std::abort();                                                         \
    }                                                                       \
  } while (false)

#endif  // QUENLO_TESTS_FUZZ_FUZZ_CHECK_H_
