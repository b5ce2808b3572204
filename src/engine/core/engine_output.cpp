#include "engine/core/engine_output.hpp"

#include <cstdio>

namespace vordane {

namespace {
EngineOutput::Sink g_print, g_warning, g_error;
} // namespace

// Printed lines stay in stdout's buffer (a terminal still gets each line as it ends): the frame loop
// writes them out once a frame, not one system call per line. Warnings and errors go out at once, after
// what was printed before them.
void EngineOutput::print(const std::string& text) {
    if (g_print) return g_print(text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void EngineOutput::push_warning(const std::string& text) {
    if (g_warning) return g_warning(text);
    std::fflush(stdout);
    std::fprintf(stderr, "WARNING: %s\n", text.c_str());
}

void EngineOutput::push_error(const std::string& text) {
    if (g_error) return g_error(text);
    std::fflush(stdout);
    std::fprintf(stderr, "ERROR: %s\n", text.c_str());
}

void EngineOutput::flush() {
    std::fflush(stdout);
}

void EngineOutput::set_print_sink(Sink sink) {
    g_print = std::move(sink);
}
void EngineOutput::set_warning_sink(Sink sink) {
    g_warning = std::move(sink);
}
void EngineOutput::set_error_sink(Sink sink) {
    g_error = std::move(sink);
}
void EngineOutput::reset_sinks() {
    g_print = nullptr;
    g_warning = nullptr;
    g_error = nullptr;
}

OutputCapture::OutputCapture() {
    EngineOutput::set_print_sink([this](const std::string& t) { printed.push_back(t); });
    EngineOutput::set_warning_sink([this](const std::string& t) { warnings.push_back(t); });
    EngineOutput::set_error_sink([this](const std::string& t) { errors.push_back(t); });
}

OutputCapture::~OutputCapture() {
    EngineOutput::reset_sinks();
}

} // namespace vordane
