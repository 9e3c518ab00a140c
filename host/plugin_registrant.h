#ifndef QUENLO_HOST_PLUGIN_REGISTRANT_H_
#define QUENLO_HOST_PLUGIN_REGISTRANT_H_

#include <flutter/plugin_registry.h>

// Registers the application's seventeen plugins with `registry`, in a fixed
// order, each with the registrar that the registry gives for its name.
void RegisterPluginSet(flutter::PluginRegistry* registry);

#endif  // QUENLO_HOST_PLUGIN_REGISTRANT_H_
