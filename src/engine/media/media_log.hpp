// Log lines of the media layer, category "System", through the engine's log sink; a line that no logger
// takes goes, for errors and warnings, to the engine's error and warning outputs (a tool or test without
// the logger still sees what failed).
#pragma once

#include "engine/core/value.hpp"

#include <string>

namespace vordane {

void media_log_error(const std::string& message, const Dict& context = {});
void media_log_warning(const std::string& message, const Dict& context = {});
void media_log_info(const std::string& message, const Dict& context = {});

} // namespace vordane
