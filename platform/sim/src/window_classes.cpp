// Window classes: registration, unregistration and lookup.

#include <vector>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"
#include "sim/window_state.h"

namespace sim {
namespace {

using internal::Dec;
using internal::Join;
using internal::SameTextIgnoringCase;
using internal::WindowClass;

// Registry of every window class, the system class included. Registered atoms come from next_atom,
// which only grows, so an unregistered class's atom is not handed out again until a reset rebuilds
// the state.
struct ClassState {
  std::vector<WindowClass> classes;
  ATOM next_atom = 0xC000;
};

// A system class like Windows' own: "STATIC", whose procedure here is the
// default one (which is all the sim needs of a plain child window).
WindowClass StaticClass() {
  WindowClass static_class;
  static_class.name = L"STATIC";
  static_class.procedure = DefWindowProcW;
  // The fixed atom is below next_atom's starting value, so it cannot collide with the atom of a
  // registered class.
  static_class.atom = 0x8001;
  static_class.system = true;
  return static_class;
}

ClassState& State() {
  // The state is allocated once and never destroyed. The reset hook is registered on the first
  // call only, and it rebuilds the state in place. A reference to the ClassState stays valid
  // across a reset, but pointers into classes do not; after a reset the table again holds only
  // STATIC.
  static auto* const state = new ClassState{{StaticClass()}};
  static const bool registered =
      (AddResetHook([] { State() = ClassState{{StaticClass()}}; }), true);
  (void)registered;
  return *state;
}

// A class is in use while any window in the table carries its atom; UnregisterClassW refuses to
// remove such a class.
bool HasLiveWindows(ATOM atom) {
  for (const auto& [id, window] : internal::AllWindows()) {
    if (window->class_atom == atom) return true;
  }
  return false;
}

std::string ProcedureName(WNDPROC procedure) {
  return HandleName(reinterpret_cast<const void*>(procedure));
}

}  // namespace

// Matches names case-insensitively across every module, system classes included, so "static"
// counts as registered from the start.
bool IsClassRegistered(const std::wstring& class_name) {
  for (const WindowClass& window_class : State().classes) {
    if (SameTextIgnoringCase(window_class.name, class_name)) return true;
  }
  return false;
}

namespace internal {

// Returns the first non-system class with this name whose module equals instance, or of any module
// when instance is null. A system class of that name is only the fallback. For example, with
// "Static" registered for module M, creating "STATIC" with M gets that class, while creating it
// with module N gets the system one.
const WindowClass* FindClassForCreation(const std::wstring& name,
                                        HINSTANCE instance) {
  const WindowClass* system_class = nullptr;
  for (const WindowClass& window_class : State().classes) {
    if (!SameTextIgnoringCase(window_class.name, name)) continue;
    if (window_class.system) {
      system_class = &window_class;
    } else if (!instance || window_class.instance == instance) {
      return &window_class;
    }
  }
  return system_class;
}

}  // namespace internal
}  // namespace sim

using sim::internal::Join;
using sim::internal::WindowClass;

ATOM RegisterClassW(const WNDCLASSW* window_class) {
  if (!window_class) {
    sim::RecordCall("RegisterClassW", "null");
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WNDCLASSW& record = *window_class;
  // The call is logged before any check, so null, rejected and forced-to-fail calls all appear in
  // the log.
  sim::RecordCall(
      "RegisterClassW",
      sim::internal::Join(
          {sim::Hex(record.style), sim::ProcedureName(record.lpfnWndProc),
           sim::internal::Dec(record.cbClsExtra),
           sim::internal::Dec(record.cbWndExtra),
           sim::HandleName(record.hInstance), sim::HandleName(record.hIcon),
           sim::HandleName(record.hCursor),
           sim::HandleName(record.hbrBackground),
           sim::QuotedText(record.lpszMenuName),
           sim::QuotedText(record.lpszClassName)}));
  // The forced failure is checked before validation, so it fires even for input that would
  // otherwise be refused.
  if (sim::ShouldFail("RegisterClassW")) {
    sim::internal::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // The class is refused if its name is an integer atom, null or empty, or if it has no procedure.
  if (!record.lpszClassName || IS_INTRESOURCE(record.lpszClassName) ||
      !*record.lpszClassName || !record.lpfnWndProc) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // NOTE: like Windows, a class registered without a module belongs to the
  // executable.
  HINSTANCE instance =
      record.hInstance ? record.hInstance : sim::internal::ExeModule();
  sim::ClassState& state = sim::State();
  // Duplicates are per module and case-insensitive. "Foo" and "FOO" under one module collide, but
  // another module's class does not. A system class's name never collides, so a module may
  // register its own "STATIC".
  for (const WindowClass& known : state.classes) {
    if (!known.system && known.instance == instance &&
        sim::internal::SameTextIgnoringCase(known.name, record.lpszClassName)) {
      sim::internal::SetError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  WindowClass added;
  added.name = record.lpszClassName;
  added.style = record.style;
  added.procedure = record.lpfnWndProc;
  added.instance = instance;
  added.icon = record.hIcon;
  added.cursor = record.hCursor;
  added.background = record.hbrBackground;
  // After a reset, the first registered class gets 0xC000 and the next one gets 0xC001.
  added.atom = state.next_atom++;
  state.classes.push_back(added);
  return added.atom;
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance) {
  sim::RecordCall("UnregisterClassW",
                  sim::internal::Join({sim::QuotedText(class_name),
                                       sim::HandleName(instance)}));
  if (sim::ShouldFail("UnregisterClassW")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // An integer-atom name is never looked up here; the call answers that the class does not exist.
  if (!class_name || IS_INTRESOURCE(class_name)) {
    sim::internal::SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  auto& classes = sim::State().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    // NOTE: a null module matches the class of any module, as in Wine.
    if (it->system || (instance && it->instance != instance) ||
        !sim::internal::SameTextIgnoringCase(it->name, class_name)) {
      continue;
    }
    if (sim::HasLiveWindows(it->atom)) {
      sim::internal::SetError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    // erase invalidates it, so the loop returns right away; at most one class goes per call.
    classes.erase(it);
    return TRUE;
  }
  sim::internal::SetError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name,
                   LPWNDCLASSW window_class) {
  sim::RecordCall("GetClassInfoW",
                  sim::internal::Join({sim::HandleName(instance),
                                       sim::QuotedText(class_name)}));
  if (sim::ShouldFail("GetClassInfoW")) {
    sim::internal::SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A missing output record is a parameter error, not a missing class.
  if (!class_name || IS_INTRESOURCE(class_name) || !window_class) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (const WindowClass& known : sim::State().classes) {
    // NOTE: without a module only system classes are found (Wine looks in
    // user32's own).
    bool module_matches =
        known.system || (instance && known.instance == instance);
    if (!module_matches ||
        !sim::internal::SameTextIgnoringCase(known.name, class_name)) {
      continue;
    }
    *window_class = WNDCLASSW{};
    // The record is zeroed first, so the fields the sim does not keep, such as extra bytes and the
    // menu name, come back as zero. lpszClassName points at the caller's own string, not at a
    // stored copy.
    window_class->style = known.style;
    window_class->lpfnWndProc = known.procedure;
    window_class->hInstance = known.instance;
    window_class->hIcon = known.icon;
    window_class->hCursor = known.cursor;
    window_class->hbrBackground = known.background;
    window_class->lpszClassName = class_name;
    // The atom is nonzero, so it doubles as the TRUE result.
    return known.atom;
  }
  sim::internal::SetError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

ULONG_PTR GetClassLongPtrW(HWND window, int index) {
  sim::RecordCall("GetClassLongPtrW",
                  Join({sim::HandleName(window), sim::internal::Dec(index)}));
  if (sim::ShouldFail("GetClassLongPtrW")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return 0;
  }
  sim::internal::Window* found = sim::internal::LookUpWindowOrFail(window);
  if (!found) return 0;
  const WindowClass* window_class = nullptr;
  // The loop keeps the last class whose atom matches the window's.
  for (const WindowClass& known : sim::State().classes) {
    if (known.atom == found->class_atom) window_class = &known;
  }
  // If no class carries the window's atom, the call answers 0 and leaves the last error unchanged.
  if (!window_class) return 0;
  switch (index) {
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(window_class->icon);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(window_class->cursor);
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(window_class->background);
    case GCLP_HMODULE:
      return reinterpret_cast<ULONG_PTR>(window_class->instance);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(window_class->procedure);
    case GCL_STYLE:
      // This is the style as stored at registration.
      return window_class->style;
  }
  // NOTE: the other slots (extra bytes, small icon, menu name, atom) aren't
  // simulated; the call fails rather than pretend.
  sim::internal::SetError(ERROR_INVALID_INDEX);
  return 0;
}
