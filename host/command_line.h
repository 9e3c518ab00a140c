#ifndef QUENLO_HOST_COMMAND_LINE_H_
#define QUENLO_HOST_COMMAND_LINE_H_

#include <string>
#include <vector>

// The process's arguments after the program name, in order, as UTF-8. An
// argument that isn't valid UTF-16 becomes an empty string in its place; an
// unsplittable command line gives an empty list.
std::vector<std::string> CollectCommandLineArguments();

// Strict UTF-16 to UTF-8. Empty for null, empty or ill-formed input (an
// unpaired surrogate fails the whole string instead of being replaced).
std::string WideToUtf8(const wchar_t* utf16_string);

#endif  // QUENLO_HOST_COMMAND_LINE_H_
