// The effects tests' platform, natively: the sim.

#include <sim/sim.h>

#include "effects_platform.h"

namespace sim_test {

void ResetPlatform() {
  sim::Reset();
  sim::SetMonitorDpi(sim::PrimaryMonitor(), ExpectedDpi());
}

}  // namespace sim_test
