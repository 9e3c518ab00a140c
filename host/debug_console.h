#ifndef QUENLO_HOST_DEBUG_CONSOLE_H_
#define QUENLO_HOST_DEBUG_CONSOLE_H_

// Gives the process a console of its own and points standard output and
// standard error at it, for a GUI process run under a debugger. Does
// nothing further when no console can be allocated.
void OpenDebugConsole();

#endif  // QUENLO_HOST_DEBUG_CONSOLE_H_
