/*
 * Holds the fuzz targets' UTF helpers. They split fuzzer bytes into UTF-16 units and check that
 * every surrogate is paired. They also decode strict UTF-8 by reading a lead byte, folding in six
 * bits per continuation byte, and rejecting overlong, surrogate or out-of-range results.
 */
#include "utf_check.h"

namespace fuzz {

std::u16string UnitsFromBytes(const uint8_t* data, size_t size) {
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    // The low byte comes first, so the bytes 0x3D, 0xD8 give the unit 0xD83D.
    char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return units;
}

bool IsWellFormedUtf16(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 ||
          text[i + 1] > 0xDFFF) {
        return false;
      }
      // Skips the low surrogate just checked, so it isn't then taken as a lone one.
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::optional<std::u16string> DecodeUtf8(const std::string& text) {
  std::u16string decoded;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t length;
    uint32_t code;
    // The smallest code point each length may carry, against overlong
    // forms.
    uint32_t minimum;
    if (lead < 0x80) {
      length = 1, code = lead, minimum = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      return std::nullopt;  // a continuation byte, C0, C1 or F5..FF
    }
    if (i + length > text.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    if (code >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600, which gives 0xD800+0x3D and 0xDC00+0x200, that is the pair
      // D83D DE00.
      decoded.push_back(
          static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      decoded.push_back(
          static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      decoded.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return decoded;
}

}  // namespace fuzz
