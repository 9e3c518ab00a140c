// The registry: keys under the predefined roots, values of any type, and
// RegGetValueW's type checks.

#include "sim/registry.h"

#include <cstring>
#include <map>
#include <vector>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"

namespace sim {
namespace {

// Data holds the raw bytes exactly as stored. The type is not checked against the size until
// RegGetValueW reads the value.
struct Value {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// Keys by their normalised full path ("hkcu\software\..."), values by their
// lower-case name ("" for the default value).
struct RegistryState {
  // An intermediate key is an entry with an empty value map, made by CreateKey.
  std::map<std::wstring, std::map<std::wstring, Value>> keys;
};

RegistryState& State() {
  static auto* const state = new RegistryState();
  static const bool registered =
      (AddResetHook([] { State() = RegistryState(); }), true);
  (void)registered;
  return *state;
}

// The name of a predefined root, or null for a handle that is none.
const wchar_t* RootName(HKEY root) {
  // Only these three roots exist. Any other handle makes the public calls fail with
  // ERROR_INVALID_HANDLE, and the setters do nothing.
  if (root == HKEY_CURRENT_USER) return L"hkcu";
  if (root == HKEY_LOCAL_MACHINE) return L"hklm";
  if (root == HKEY_CLASSES_ROOT) return L"hkcr";
  return nullptr;
}

// Called on each registry API call because a reset clears the names map.
void NameRoots() {
  NameHandle(HKEY_CURRENT_USER, "HKEY_CURRENT_USER");
  NameHandle(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE");
  NameHandle(HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT");
}

// "root\part\part" in lower case, without empty parts.
std::wstring KeyPath(const wchar_t* root, const wchar_t* sub_key) {
  std::wstring path = root;
  std::wstring part;
  // A null sub_key is treated as empty. L"Software\\Foo\" under "hkcu" gives "hkcu\software\foo",
  // with the empty parts dropped.
  for (const wchar_t* p = sub_key ? sub_key : L"";; ++p) {
    if (*p == L'\\' || *p == L'\0') {
      if (!part.empty()) path += L"\\" + internal::LowerCase(part);
      part.clear();
      if (*p == L'\0') break;
    } else {
      part += *p;
    }
  }
  return path;
}

// Creates the key and every key above it.
std::map<std::wstring, Value>& CreateKey(const std::wstring& path) {
  // For "hkcu\software\foo", this creates "hkcu" and "hkcu\software", then returns the map for the
  // full path. Existing keys and values are kept.
  for (size_t slash = path.find(L'\\'); slash != std::wstring::npos;
       slash = path.find(L'\\', slash + 1)) {
    State().keys[path.substr(0, slash)];
  }
  return State().keys[path];
}

// RRF_RT_* bit that admits a value of `type`.
DWORD TypeFlag(DWORD type) {
  // An unlisted type gives 0, which no flags admit, so such a value can only be read as
  // ERROR_UNSUPPORTED_TYPE.
  switch (type) {
    case REG_NONE:
      return RRF_RT_REG_NONE;
    case REG_SZ:
      return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ:
      return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY:
      return RRF_RT_REG_BINARY;
    case REG_DWORD:
      return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ:
      return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD:
      return RRF_RT_REG_QWORD;
  }
  return 0;
}

std::wstring ValueKey(const wchar_t* name) {
  // Null and "" both name the default value, and names compare without regard to ASCII case.
  return internal::LowerCase(name ? name : L"");
}

}  // namespace

void SetRegistryValue(HKEY root, const std::wstring& key,
                      const std::wstring& name, DWORD type,
                      const std::vector<uint8_t>& data) {
  const wchar_t* root_name = RootName(root);
  // An unknown root is ignored silently.
  if (!root_name) return;
  // Missing keys are created, and an existing value of any type is replaced.
  CreateKey(KeyPath(root_name, key.c_str()))[ValueKey(name.c_str())] =
      Value{type, data};
}

void SetRegistryDword(HKEY root, const std::wstring& key,
                      const std::wstring& name, DWORD value) {
  std::vector<uint8_t> data(sizeof(value));
  // The bytes are in this machine's order.
  std::memcpy(data.data(), &value, sizeof(value));
  SetRegistryValue(root, key, name, REG_DWORD, data);
}

void SetRegistryString(HKEY root, const std::wstring& key,
                       const std::wstring& name, const std::wstring& value) {
  // Two bytes per UTF-16 code unit, little-endian, with the terminator.
  std::vector<uint8_t> data;
  // The loop runs once more than the length to add the terminator, so "ab" becomes 61 00 62 00 00
  // 00.
  for (size_t i = 0; i <= value.size(); ++i) {
    uint32_t unit = i < value.size() ? static_cast<uint32_t>(value[i]) : 0;
    data.push_back(static_cast<uint8_t>(unit & 0xff));
    data.push_back(static_cast<uint8_t>((unit >> 8) & 0xff));
  }
  SetRegistryValue(root, key, name, REG_SZ, data);
}

void CreateRegistryKey(HKEY root, const std::wstring& key) {
  if (const wchar_t* root_name = RootName(root)) {
    CreateKey(KeyPath(root_name, key.c_str()));
  }
}

}  // namespace sim

using sim::internal::Join;

LSTATUS RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value_name, DWORD flags,
                     LPDWORD type, PVOID data, LPDWORD data_size) {
  sim::NameRoots();
  sim::RecordCall(
      "RegGetValueW",
      Join({sim::HandleName(key), sim::QuotedText(sub_key),
            sim::QuotedText(value_name), sim::Hex(flags),
            sim::internal::OutText(type), sim::internal::OutText(data),
            data_size ? sim::internal::Dec(*data_size) : "null"}));
  // Registry errors are returned, never recorded with SetError.
  if (sim::ShouldFail("RegGetValueW")) return ERROR_ACCESS_DENIED;
  const wchar_t* root = sim::RootName(key);
  // NOTE: only the predefined roots exist as key handles here.
  if (!root) return ERROR_INVALID_HANDLE;
  // At least one type bit is required, and a buffer without a size is rejected.
  if (!(flags & RRF_RT_ANY) || (data && !data_size)) {
    return ERROR_INVALID_PARAMETER;
  }
  // A null sub_key names the root itself, which exists only once a key under it has been created.
  auto found_key = sim::State().keys.find(sim::KeyPath(root, sub_key));
  if (found_key == sim::State().keys.end()) return ERROR_FILE_NOT_FOUND;
  auto found = found_key->second.find(sim::ValueKey(value_name));
  if (found == found_key->second.end()) return ERROR_FILE_NOT_FOUND;
  const sim::Value& value = found->second;

  // The flag bit for the value's own type decides admission.
  bool admitted = (flags & sim::TypeFlag(value.type)) != 0;
  // RRF_RT_DWORD and RRF_RT_QWORD also take binary values of that size.
  if (value.type == REG_BINARY && (flags & RRF_RT_REG_BINARY) == 0) {
    // Only REG_BINARY values take this path, and only when the binary bit is absent. Then only
    // sizes 4 and 8 can be admitted.
    admitted =
        ((flags & RRF_RT_DWORD) == RRF_RT_DWORD && value.data.size() == 4) ||
        ((flags & RRF_RT_QWORD) == RRF_RT_QWORD && value.data.size() == 8);
  }
  if (!admitted) return ERROR_UNSUPPORTED_TYPE;
  // Checked after admission: a REG_DWORD value stored with 2 bytes gives ERROR_DATATYPE_MISMATCH.
  if ((value.type == REG_DWORD && value.data.size() != 4) ||
      (value.type == REG_QWORD && value.data.size() != 8)) {
    return ERROR_DATATYPE_MISMATCH;
  }
  // NOTE: REG_EXPAND_SZ values are given unexpanded.
  if (type) *type = value.type;
  DWORD size = static_cast<DWORD>(value.data.size());
  // Without a buffer, the call only reports the type and size.
  if (!data) {
    if (data_size) *data_size = size;
    return ERROR_SUCCESS;
  }
  // A 4-byte value read into a 2-byte buffer sets `*data_size` to 4 and returns ERROR_MORE_DATA,
  // leaving the buffer untouched.
  if (*data_size < size) {
    *data_size = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(data, value.data.data(), size);
  *data_size = size;
  return ERROR_SUCCESS;
}

LSTATUS RegSetKeyValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value_name,
                        DWORD type, LPCVOID data, DWORD data_size) {
  sim::NameRoots();
  sim::RecordCall(
      "RegSetKeyValueW",
      Join({sim::HandleName(key), sim::QuotedText(sub_key),
            sim::QuotedText(value_name), sim::internal::Dec(type),
            data ? "data" : "null", sim::internal::Dec(data_size)}));
  if (sim::ShouldFail("RegSetKeyValueW")) return ERROR_ACCESS_DENIED;
  const wchar_t* root = sim::RootName(key);
  if (!root) return ERROR_INVALID_HANDLE;
  // A null buffer is allowed only with size 0, which stores an empty value.
  if (!data && data_size) return ERROR_INVALID_PARAMETER;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The type is stored as given with no size check. A mismatch shows only when RegGetValueW reads
  // the value.
  sim::CreateKey(sim::KeyPath(root, sub_key))[sim::ValueKey(value_name)] =
      sim::Value{type,
                 std::vector<uint8_t>(bytes, bytes + (data ? data_size : 0))};
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR sub_key) {
  sim::NameRoots();
  sim::RecordCall("RegDeleteTreeW",
                  Join({sim::HandleName(key), sim::QuotedText(sub_key)}));
  if (sim::ShouldFail("RegDeleteTreeW")) return ERROR_ACCESS_DENIED;
  const wchar_t* root = sim::RootName(key);
  if (!root) return ERROR_INVALID_HANDLE;
  std::wstring path = sim::KeyPath(root, sub_key);
  auto& keys = sim::State().keys;
  // Only a key that exists can be deleted. A root that was never created gives
  // ERROR_FILE_NOT_FOUND.
  if (keys.find(path) == keys.end()) return ERROR_FILE_NOT_FOUND;
  for (auto it = keys.begin(); it != keys.end();) {
    // The trailing backslash keeps "hkcu\soft" from deleting "hkcu\software". The key itself is
    // removed together with every key below it.
    bool inside = it->first == path ||
                  it->first.compare(0, path.size() + 1, path + L"\\") == 0;
    it = inside ? keys.erase(it) : std::next(it);
  }
  return ERROR_SUCCESS;
}
