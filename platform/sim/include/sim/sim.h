#ifndef QUENLO_SIM_SIM_H_
#define QUENLO_SIM_SIM_H_

// Everything a test or a fake uses of the Win32 stand-in beyond the Win32
// calls themselves.

#include "sim/call_log.h"
#include "sim/display.h"
#include "sim/message_log.h"
#include "sim/names.h"
#include "sim/process.h"
#include "sim/registry.h"
#include "sim/window_state.h"

#endif  // QUENLO_SIM_SIM_H_
