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

// Keeps the trace pointed at the file that QUENLO_ENGINE_TRACE named when
// the hold began, or at nothing when it was unset: the variable is read and
// the file opened once, not for every line. Each engine holds the trace
// from the start of its creation to its end; the file is closed when the
// last hold ends. A later hold that finds the variable naming another file
// moves the trace there.
class TraceHold {
 public:
  // Holds nothing.
  TraceHold() = default;
  // Begins a hold: reads the variable and opens its file if need be.
  static TraceHold Begin();
  ~TraceHold();

  TraceHold(TraceHold&& other) noexcept;
  TraceHold& operator=(TraceHold&& other) noexcept;
  TraceHold(const TraceHold&) = delete;
  TraceHold& operator=(const TraceHold&) = delete;

 private:
  void End();

  bool held_ = false;
};

// One line of the engine's trace: a JSON object with "event" first, then
// the fields in the order they were added. Each line is appended and
// flushed at once, so a reader sees every event that has happened.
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

  // Appends the line to the held trace file, if any. Outside every hold
  // (an output-stream resync before any engine, say) the line reads the
  // variable and opens the file for itself.
  void Write();

 private:
  void AddKey(const char* key);

  std::string json_;
};

}  // namespace standin

#endif  // QUENLO_ENGINE_TRACE_H_
