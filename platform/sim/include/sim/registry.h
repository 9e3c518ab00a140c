#ifndef QUENLO_SIM_REGISTRY_H_
#define QUENLO_SIM_REGISTRY_H_

// Setting up the registry of the Win32 stand-in (empty after Reset()).
// Key paths and value names compare case-insensitively, as on Windows.
// These calls are not recorded: they are the test's preparation.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Stores a value of any type, creating the key.
void SetRegistryValue(HKEY root, const std::wstring& key,
                      const std::wstring& name, DWORD type,
                      const std::vector<uint8_t>& data);
void SetRegistryDword(HKEY root, const std::wstring& key,
                      const std::wstring& name, DWORD value);
// REG_SZ, stored with its terminator.
void SetRegistryString(HKEY root, const std::wstring& key,
                       const std::wstring& name, const std::wstring& value);
void CreateRegistryKey(HKEY root, const std::wstring& key);

}  // namespace sim

#endif  // QUENLO_SIM_REGISTRY_H_
