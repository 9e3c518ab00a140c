/* Preloaded by cmake/wine-run into every Wine process it starts (and, through
 * the environment, into every Wine process those start): a process whose
 * Unix heap begins where it could grow over Windows' shared user data page
 * starts itself again, and the kernel places its heap anew.
 *
 *   QUENLO_WINE_HEAP_AVOID=LOW-HIGH   heap starts to avoid, in hex
 *                                     (default: the 32 MiB below the page's
 *                                     end)
 *   QUENLO_WINE_HEAP_LOG=FILE         appends "pid starts heap argv..." per
 *                                     process once its heap is placed
 *
 * NOTE: Debian's Wine has no preloader to reserve Windows' addresses before
 * the Unix heap is placed. Wine's loader sits at 0x7d000000 and the kernel
 * puts the heap anywhere in about 1 GB above it; a heap over 0x7ffe0000 when
 * Wine maps the shared user data there kills the process at once ("failed to
 * map the shared user data: c0000018"). A heap grows by about 132 KB before
 * that mapping, so starts in the 32 MiB below the page are far enough. The
 * heap of a start without address randomization (0x7d005000) lies below them.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char **environ;

static const uintptr_t kSharedUserDataEnd = 0x7ffe1000;
static const uintptr_t kDefaultAvoidBytes = 32u << 20;
/* Starts after which a heap still in the window is a failure: at a few per
 * cent a start, reaching it by chance is out of the question. */
static const int kMaxStarts = 20;
/* The exit status of wine-run's own failures. */
static const int kFailureStatus = 125;

static const char kStartsVariable[] = "QUENLO_WINE_HEAP_STARTS";

/* Says what failed, as wine-run does, and ends the process. */
static void fail(const char *argv0, const char *what) {
  fprintf(stderr, "wine-run: the heap mechanism failed for %s: %s\n",
          argv0 ? argv0 : "?", what);
  _exit(kFailureStatus);
}

/* Reads the window of heap starts to avoid; answers 0 when it is malformed. */
static int read_window(uintptr_t *low, uintptr_t *high) {
  const char *text = getenv("QUENLO_WINE_HEAP_AVOID");
  if (!text || !*text) {
    *low = kSharedUserDataEnd - kDefaultAvoidBytes;
    *high = kSharedUserDataEnd;
    return 1;
  }
  char *end;
  errno = 0;
  uintmax_t first = strtoumax(text, &end, 16);
  if (errno || end == text || *end != '-') return 0;
  const char *second_text = end + 1;
  uintmax_t second = strtoumax(second_text, &end, 16);
  if (errno || end == second_text || *end || first > second ||
      second > UINTPTR_MAX) {
    return 0;
  }
  *low = (uintptr_t)first;
  *high = (uintptr_t)second;
  return 1;
}

/* Appends this process's placement to the log, when one is asked for. */
static void log_placement(int starts, uintptr_t heap, char **argv) {
  const char *path = getenv("QUENLO_WINE_HEAP_LOG");
  if (!path || !*path) return;
  char line[4096];
  int length = snprintf(line, sizeof(line), "%d %d %#" PRIxPTR, (int)getpid(),
                        starts, heap);
  for (char **arg = argv; arg && *arg && length < (int)sizeof(line); ++arg) {
    length += snprintf(line + length, sizeof(line) - length, " %s", *arg);
  }
  if (length >= (int)sizeof(line)) length = sizeof(line) - 1;
  line[length++] = '\n';
  /* One write to a file opened for appending: lines of processes that run
   * at once don't mix. */
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = write(fd, line, length);
  (void)written;
  close(fd);
}

/* Runs before the program's own code: keeps its heap off the window, or
 * starts the program again. */
__attribute__((constructor)) static void place_heap(int argc, char **argv) {
  (void)argc;
  const char *argv0 = argv ? argv[0] : NULL;
  uintptr_t low, high;
  if (!read_window(&low, &high)) {
    fail(argv0, "QUENLO_WINE_HEAP_AVOID is not LOW-HIGH in hex");
  }
  const char *counted = getenv(kStartsVariable);
  int starts = counted ? atoi(counted) + 1 : 1;
  uintptr_t heap = (uintptr_t)sbrk(0);
  if (heap < low || heap >= high) {
    /* Programs this one starts count their own starts. */
    unsetenv(kStartsVariable);
    log_placement(starts, heap, argv);
    return;
  }
  if (starts >= kMaxStarts) {
    char what[200];
    snprintf(what, sizeof(what),
             "its heap still starts at %#" PRIxPTR ", within %#" PRIxPTR
             "-%#" PRIxPTR ", after %d starts",
             heap, low, high, starts);
    fail(argv0, what);
  }
  char value[16];
  snprintf(value, sizeof(value), "%d", starts);
  if (setenv(kStartsVariable, value, 1) != 0) {
    fail(argv0, "no room for its count of starts");
  }
  execve("/proc/self/exe", argv, environ);
  char what[200];
  snprintf(what, sizeof(what), "it could not be started again: %s",
           strerror(errno));
  fail(argv0, what);
}
