#ifndef QUENLO_SIM_NAMES_H_
#define QUENLO_SIM_NAMES_H_

// How values read in the sim's logs: handles by stable names, so that whole
// call sequences can be written down in tests.

#include <windows.h>

#include <string>

namespace sim {

// "null", the name the sim or a test gave the handle ("hwnd1", "monitor1",
// "exe_module", ...), or else its address in hex (which changes from run to
// run: name what a test compares).
std::string HandleName(const void* handle);

// Gives `handle` a name in the logs until the next Reset(). The sim names
// its own handles: windows "hwnd1", "hwnd2", ... in creation order, monitors
// "monitor1", ..., modules "exe_module" and "user32_module", icons
// "icon101" (resource id), cursors "cursor32512", the desktop "desktop".
void NameHandle(const void* handle, std::string name);

// A UTF-16 string as it reads in the logs: quoted UTF-8, "null", "#<id>"
// for an integer resource (MAKEINTRESOURCEW); a code unit that isn't
// well-formed UTF-16 reads as \uXXXX.
std::string QuotedText(const wchar_t* text);
std::string QuotedText(const char* text);

// "0x" and lowercase hex digits: flags, styles, codes.
std::string Hex(uint64_t value);

// Builds a WCHAR string from UTF-16 (u"..." literals), one code unit per
// element, the way Windows strings are held in this build.
std::wstring Utf16(const std::u16string& text);

}  // namespace sim

#endif  // QUENLO_SIM_NAMES_H_
