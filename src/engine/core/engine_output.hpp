// The engine's three text outputs: standard output, the warning output and the error output.
// They go to stdout/stderr by default; tests redirect them to capture what was printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vordane {

class EngineOutput {
  public:
    using Sink = std::function<void(const std::string&)>;

    static void print(const std::string& text);        // standard output, one line
    static void push_warning(const std::string& text); // warning output ("WARNING: ..." on stderr)
    static void push_error(const std::string& text);   // error output ("ERROR: ..." on stderr)
    // Writes out the printed lines still buffered (the frame loop calls it once a frame).
    static void flush();

    // Replace a sink (an empty function restores the default).
    static void set_print_sink(Sink sink);
    static void set_warning_sink(Sink sink);
    static void set_error_sink(Sink sink);
    static void reset_sinks();
};

// Captures the three outputs for the lifetime of the object (tests).
class OutputCapture {
  public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    std::vector<std::string> printed;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

} // namespace vordane
