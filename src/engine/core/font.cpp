/*
 * Builds fonts from a file chain and numbers them atomically from 1 upward.
 */
#include "engine/core/font.hpp"

#include <atomic>

namespace vordane {

namespace {
uint32_t next_font_id() {
    static std::atomic<uint32_t> next{0};
    return ++next;
}
} // namespace

Font::Font(std::vector<std::string> chain) : _id(next_font_id()), _chain(std::move(chain)) {}

} // namespace vordane
