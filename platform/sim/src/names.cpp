// How values read in the logs: handle names and text formatting.

#include "sim/names.h"

#include <cstdio>
#include <map>

#include "internal.h"
#include "sim/call_log.h"

namespace sim {
namespace {

// Keyed by the handle's value, so one value carries one name. A reset empties the map, which is
// why the other files rename their fixed handles on use.
std::map<const void*, std::string>& Names() {
  static auto* const names = new std::map<const void*, std::string>();
  static const bool registered = (AddResetHook([] { Names().clear(); }), true);
  (void)registered;
  return *names;
}

// Appends one Unicode code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t code) {
  // U+00E9 takes the two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendEscaped(std::string& out, uint32_t unit) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "\\u%04X", unit);
  out += buffer;
}

}  // namespace

std::string HandleName(const void* handle) {
  // Lookup order: null gives "null", a named handle its name, and anything else its hex value.
  if (!handle) return "null";
  auto found = Names().find(handle);
  if (found != Names().end()) return found->second;
  return Hex(reinterpret_cast<uintptr_t>(handle));
}

void NameHandle(const void* handle, std::string name) {
  // Null handles are never stored. A later name replaces an earlier one.
  if (handle) Names()[handle] = std::move(name);
}

std::string QuotedText(const wchar_t* text) {
  if (!text) return "null";
  // Resource ordinals passed as pointers print as "#n", so they are never dereferenced.
  if (IS_INTRESOURCE(text)) {
    return "#" + std::to_string(reinterpret_cast<uintptr_t>(text));
  }
  size_t length = 0;
  while (text[length]) ++length;
  return internal::QuotedUnits(text, length);
}

std::string QuotedText(const char* text) {
  if (!text) return "null";
  // Narrow text is copied without escaping.
  return "\"" + std::string(text) + "\"";
}

std::string Hex(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof(buffer), "0x%llx",
                static_cast<unsigned long long>(value));
  return buffer;
}

// Each char16_t unit becomes one wchar_t of the same value. Surrogate pairs stay as two units.
std::wstring Utf16(const std::u16string& text) {
  return std::wstring(text.begin(), text.end());
}

namespace internal {

std::string QuotedUnits(const wchar_t* text, size_t length) {
  if (!text) return "null";
  std::string out = "\"";
  for (size_t i = 0; i < length; ++i) {
    uint32_t unit = static_cast<uint32_t>(text[i]);
    // At the last unit, `next` is 0, so a trailing high surrogate is escaped rather than paired.
    uint32_t next = i + 1 < length ? static_cast<uint32_t>(text[i + 1]) : 0;
    if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four UTF-8
      // bytes.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0xFFFF ||
               unit < 0x20) {
      AppendEscaped(out, unit);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out + "\"";
}

std::string ParameterText(UINT message, WPARAM wparam, LPARAM lparam) {
  // For messages whose lparam is a record address, the word "record" replaces the pointer value,
  // keeping addresses out of the log.
  return Hex(wparam) + ", " +
         (CarriesRecordAddress(message) && lparam ? std::string("record")
                                                  : Hex(lparam));
}

std::string OutText(const void* pointer) { return pointer ? "out" : "null"; }

std::string Dec(int64_t value) { return std::to_string(value); }

// An empty list gives "". Each later part is preceded by ", ".
std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  bool first = true;
  for (const std::string& part : parts) {
    if (!first) out += ", ";
    out += part;
    first = false;
  }
  return out;
}

std::string RectText(const RECT& rect) {
  return "(" +
         Join({Dec(rect.left), Dec(rect.top), Dec(rect.right),
               Dec(rect.bottom)}) +
         ")";
}

// Only ASCII A to Z are folded. Other letters keep their case.
std::wstring LowerCase(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out) {
    if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
  }
  return out;
}

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return LowerCase(a) == LowerCase(b);
}

}  // namespace internal
}  // namespace sim
