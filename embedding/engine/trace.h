#ifndef QUENLO_ENGINE_TRACE_H_
#define QUENLO_ENGINE_TRACE_H_

#include <cstdint>
#include <string>
#include <vector>

// The events, one JSON object a line, "event" first and then these fields
// ("engine" is the engine's number in this process, from 1):
//   engine_create            engine, assets_path, icu_data_path,
//                            aot_library_path (as given), resolved_assets_path,
//                            resolved_icu_data_path,
//                            resolved_aot_library_path, dart_entrypoint,
//                            arguments (list), first_engine_option,
//                            second_engine_option
//   engine_create_failed     reason (the text of the line on stderr)
//   view_controller_create   engine, width, height
//   view_controller_create_failed  engine, reason
//   registrar_lookup         engine, plugin, first (a new registrar)
//   set_handler              engine, channel
//   remove_handler           engine, channel
//   message                  engine, channel, size, handled
//   response                 engine, channel, size
//   next_frame_callback_set  engine, replaced (an unrun one was waiting)
//   frame                    engine, number (from 1)
//   next_frame_callback_run  engine, frame
//   next_frame_callback_dropped  engine (it ended with one unrun)
//   reload_system_fonts      engine
//   view_controller_destroy  engine
//   engine_destroy           engine
//   resync_output_streams    (no fields)

namespace standin {

// One line of the engine's trace: a JSON object with "event" first, then
// the fields in the order they were added. Written only when the
// environment variable QUENLO_ENGINE_TRACE names a file; each line is
// appended (and the file closed) at once, so a reader sees every event
// that has happened.
class TraceLine {
 public:
  explicit TraceLine(const char* event);

  TraceLine& Add(const char* key, const std::string& utf8_text);
  TraceLine& Add(const char* key, const char* utf8_text);
  TraceLine& Add(const char* key, const std::wstring& text);
  TraceLine& Add(const char* key, int64_t number);
  TraceLine& Add(const char* key, int number) {
    return Add(key, static_cast<int64_t>(number));
  }
  TraceLine& AddBool(const char* key, bool value);
  TraceLine& Add(const char* key, const std::vector<std::string>& utf8_list);

  // Appends the line to the trace file; does nothing when tracing is off.
  void Write();

 private:
  void AddKey(const char* key);

  std::string json_;
};

// True when QUENLO_ENGINE_TRACE is set (checked on every call).
bool TraceEnabled();

}  // namespace standin

#endif  // QUENLO_ENGINE_TRACE_H_
