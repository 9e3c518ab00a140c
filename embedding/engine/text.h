#ifndef QUENLO_ENGINE_TEXT_H_
#define QUENLO_ENGINE_TEXT_H_

#include <string>

namespace standin {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD. Null gives "".
std::string ToUtf8(const wchar_t* text);
std::string ToUtf8(const std::wstring& text);

// `text` as a quoted JSON string. Invalid UTF-8 becomes U+FFFD, so the
// result is always valid JSON in valid UTF-8.
std::string JsonString(const std::string& text);

}  // namespace standin

#endif  // QUENLO_ENGINE_TEXT_H_
