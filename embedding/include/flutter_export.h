#ifndef FLUTTER_EXPORT_H_
#define FLUTTER_EXPORT_H_

// Marks the functions of the embedding's C interface: exported by
// flutter_windows.dll, imported by its users, plain everywhere else.
#if defined(_WIN32) && defined(FLUTTER_ENGINE_IMPLEMENTATION)
#define FLUTTER_EXPORT __declspec(dllexport)
#elif defined(_WIN32)
#define FLUTTER_EXPORT __declspec(dllimport)
#else
#define FLUTTER_EXPORT
#endif

#endif  // FLUTTER_EXPORT_H_
