// The optional error-reporting add-on the logger hands its serious lines to. The program ships none:
// the slot is empty unless a host installs one, and nothing may depend on one being present.
#pragma once

#include "engine/core/value.hpp"

#include <memory>
#include <string>

namespace vordane {

struct CrashBreadcrumb {
    std::string message;
    std::string category;
    std::string type;
    std::string level;
    Dict data;
};

class CrashReporter {
  public:
    virtual ~CrashReporter() = default;

    // Whether this add-on offers breadcrumbs at all; without them only events are captured.
    virtual bool supports_breadcrumbs() const { return true; }
    virtual void add_breadcrumb(const CrashBreadcrumb& breadcrumb) = 0;
    // Captures one event at the add-on's level (3 for errors, 4 for fatal lines); returns its event id,
    // or "" when the add-on gave none.
    virtual std::string capture_message(const std::string& message, int level) = 0;
    virtual void set_tag(const std::string& key, const std::string& value) = 0;
    virtual void set_context(const std::string& key, const Dict& context) = 0;

    // The host's add-on slot. install(nullptr) empties it again.
    static void install(std::shared_ptr<CrashReporter> reporter);
    // The installed add-on, or nullptr when the host provides none.
    static std::shared_ptr<CrashReporter> obtain();
};

} // namespace vordane
