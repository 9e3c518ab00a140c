#ifndef QUENLO_TESTS_FUZZ_UTF_CHECK_H_
#define QUENLO_TESTS_FUZZ_UTF_CHECK_H_

// The fuzz targets' own, independent view of UTF-16 and UTF-8: a strict
// UTF-8 decoder (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF) and the well-formedness of UTF-16.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzz {

// Fuzzer bytes as UTF-16 code units, two bytes each, little-endian, up to
// (not including) the first 0 unit; an odd last byte is dropped.
std::u16string UnitsFromBytes(const uint8_t* data, size_t size);

// Every high surrogate is followed by a low one and every low one preceded
// by a high one.
bool IsWellFormedUtf16(const std::u16string& text);

// The UTF-16 form of strict UTF-8, or none when `text` isn't strict UTF-8.
std::optional<std::u16string> DecodeUtf8(const std::string& text);

}  // namespace fuzz

#endif  // QUENLO_TESTS_FUZZ_UTF_CHECK_H_
