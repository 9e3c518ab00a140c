// UTF-16 to UTF-8 conversion (WideCharToMultiByte with CP_UTF8).

#include <string>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"

namespace sim {
namespace {

// Converts `length` code units; false on ill-formed UTF-16 when `strict`,
// which otherwise turns each unpaired surrogate into U+FFFD.
// NOTE: an element above 0xFFFF (possible in Linux's wide strings, never
// in UTF-16) is ill-formed too.
bool ToUtf8(const wchar_t* text, size_t length, bool strict, std::string* out) {
  // `i` may advance twice in one pass, when a surrogate pair is consumed.
  for (size_t i = 0; i < length; ++i) {
    uint32_t code = static_cast<uint32_t>(text[i]);
    // A high surrogate pairs only when the next unit lies within `length` and is a low surrogate.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length &&
        static_cast<uint32_t>(text[i + 1]) >= 0xDC00 &&
        static_cast<uint32_t>(text[i + 1]) <= 0xDFFF) {
      // D83D followed by DE00 gives 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) +
             (static_cast<uint32_t>(text[++i]) - 0xDC00);
    } else if ((code >= 0xD800 && code <= 0xDFFF) || code > 0xFFFF) {
      // Strict mode stops at the first bad unit, and the caller discards what was written to
      // `out`.
      if (strict) return false;
      code = 0xFFFD;
    }
    // The branches by range give one to four bytes: U+0041 gives 41, and U+20AC gives E2 82 AC.
    if (code < 0x80) {
      *out += static_cast<char>(code);
    } else if (code < 0x800) {
      *out += static_cast<char>(0xC0 | (code >> 6));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out += static_cast<char>(0xE0 | (code >> 12));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (code >> 18));
      *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return true;
}

}  // namespace
}  // namespace sim

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide_string,
                        int wide_length, LPSTR multi_byte_string,
                        int multi_byte_size, LPCCH default_char,
                        LPBOOL used_default_char) {
  // -1 measures up to and including the terminator.
  size_t units = 0;
  // L"hi" with -1 gives 3 units, so the output is "hi\0", 3 bytes including the terminator.
  if (wide_string && wide_length == -1) {
    while (wide_string[units]) ++units;
    ++units;
  } else if (wide_length > 0) {
    // Any other negative length leaves `units` at 0 and is rejected below.
    units = static_cast<size_t>(wide_length);
  }
  using sim::internal::Dec;
  sim::RecordCall(
      "WideCharToMultiByte",
      sim::internal::Join(
          {Dec(code_page), sim::Hex(flags),
           wide_length == -1 ? sim::QuotedText(wide_string)
                             : sim::internal::QuotedUnits(wide_string, units),
           Dec(wide_length), sim::internal::OutText(multi_byte_string),
           Dec(multi_byte_size), sim::HandleName(default_char),
           sim::HandleName(used_default_char)}));
  if (sim::ShouldFail("WideCharToMultiByte")) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // NOTE: only UTF-8 is simulated.
  if (code_page != CP_UTF8 || !wide_string || wide_length == 0 ||
      wide_length < -1 || multi_byte_size < 0 ||
      (multi_byte_size > 0 && !multi_byte_string) || default_char ||
      used_default_char) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // WC_ERR_INVALID_CHARS is the only flag accepted.
  if (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) {
    sim::internal::SetError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::string utf8;
  if (!sim::ToUtf8(wide_string, units, (flags & WC_ERR_INVALID_CHARS) != 0,
                   &utf8)) {
    sim::internal::SetError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  int needed = static_cast<int>(utf8.size());
  // A size of 0 asks only for the byte count, and nothing is written.
  if (multi_byte_size == 0) return needed;
  // A buffer that is too small receives nothing. No partial output is written.
  if (multi_byte_size < needed) {
    sim::internal::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // No terminator is added. One appears only if the input included it, as with -1.
  utf8.copy(multi_byte_string, utf8.size());
  return needed;
}
