#ifndef QUENLO_SIM_IO_H_
#define QUENLO_SIM_IO_H_

// The C runtime's low-level stream calls as the Win32 stand-in offers them.
// They only record: the test process's own stdout and stderr are never
// reopened or duplicated.
// NOTE: freopen_s belongs in the CRT's <stdio.h>, which glibc doesn't have;
// it is declared here, beside _dup2, where the host already includes.

#include <stdio.h>

typedef int errno_t;

#ifdef __cplusplus
extern "C" {
#endif

errno_t freopen_s(FILE** reopened, const char* path, const char* mode,
                  FILE* stream);
int _fileno(FILE* stream);
int _dup2(int source_descriptor, int target_descriptor);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // QUENLO_SIM_IO_H_
