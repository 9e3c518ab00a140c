/*
 * Converts Windows wide strings to UTF-8, and quotes UTF-8 text as a JSON string literal.
 * JsonString walks its input one sequence at a time, using Utf8SequenceLength to choose the case.
 * Well-formed multi-byte sequences are copied unchanged. Each ill-formed byte becomes U+FFFD and
 * the scan moves on by one byte. Single ASCII bytes are escaped where JSON requires it.
 */
#include "text.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace standin {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the well-formed UTF-8 sequence at `text[i]`, or 0 when it is
// ill-formed (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
  const auto continuation = [&](size_t k) {
    // Checking the length first means a sequence cut off by the end of the text gives 0, and
    // nothing is read past it.
    return i + k < text.size() && (byte(k) & 0xC0) == 0x80;
  };
  uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    // A lead byte of E0 with a second byte below A0 encodes a value under U+0800, which fits in
    // two bytes.
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

std::string ToUtf8(const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') return std::string();
  // With -1 as the input length, the count includes the terminating null, so L"ab" gives 3 and the
  // result holds 2 bytes.
  int length =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string result(length - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr,
                      nullptr);
  return result;
}

std::string ToUtf8(const std::wstring& text) { return ToUtf8(text.c_str()); }

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (size_t i = 0; i < text.size();) {
    size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      json += kReplacement;
      // Only the bad lead byte is replaced, and the bytes after it are read afresh, so "\xC3("
      // gives U+FFFD and then "(".
      i++;
      continue;
    }
    if (length > 1) {
      json.append(text, i, length);
      i += length;
      continue;
    }
    char c = text[i++];
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\b':
        json += "\\b";
        break;
      case '\f':
        json += "\\f";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof(escaped), "\\u%04x",
                        static_cast<unsigned>(static_cast<unsigned char>(c)));
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  json += '"';
  return json;
}

}  // namespace standin
