# Shared settings and the two interface targets that hide which build this is:
#   win32_api          <windows.h> and friends: the SDK's on Windows, the sim's natively
#   flutter_embedding  flutter_windows.h: the stand-in DLL on Windows, the
#                      recording fake natively

if(WIN32)
  # No compiler runtime DLLs travel with the bundle.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
add_compile_options(-Wall -Wextra)

# The `sanitize` preset: every native target (GoogleTest included) under
# AddressSanitizer, its LeakSanitizer and UBSan; the first report ends the
# program with an error. QUENLO_FUZZ adds libFuzzer's coverage to all code
# so that the fuzz targets in tests/fuzz can steer by it (clang only).
option(QUENLO_SANITIZE "Build with ASan, LeakSanitizer and UBSan" OFF)
option(QUENLO_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(QUENLO_SANITIZE AND NOT WIN32)
  add_compile_options(-O1 -fno-omit-frame-pointer
                      -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(QUENLO_FUZZ)
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUENLO_FUZZ needs a native build with clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_library(win32_api INTERFACE)
if(WIN32)
  target_link_libraries(win32_api INTERFACE user32 gdi32 dwmapi shell32 ole32
                                            advapi32)
else()
  target_link_libraries(win32_api INTERFACE win32_sim)
endif()

add_library(flutter_embedding INTERFACE)
target_include_directories(flutter_embedding
  INTERFACE ${CMAKE_SOURCE_DIR}/embedding/include)
target_link_libraries(flutter_embedding INTERFACE win32_api)
if(WIN32)
  target_link_libraries(flutter_embedding INTERFACE flutter_windows)
else()
  target_link_libraries(flutter_embedding INTERFACE flutter_windows_fake)
endif()

# Properties for every test that runs under Wine: one at a time, inside the
# CTest fixture that keeps one display and one wineserver up for the run.
set(QUENLO_WINE_TEST_PROPERTIES RUN_SERIAL TRUE FIXTURES_REQUIRED wine_session)
