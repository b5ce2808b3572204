/*
 * Answers size and text questions without decoding pixels or opening a font. Image sizes come from
 * the first bytes of a PNG or the opening tag of an SVG, chosen by file suffix; text is measured
 * with fixed factors of the font size, whatever the font.
 */
#include "engine/core/resource_backend.hpp"

#include "engine/core/utf8.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

namespace vordane {

namespace {

bool read_png_size(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just past the height: signature 8, chunk length 4, chunk type 4, width 4,
    // height 4.
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char SIG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i)
        if (head[i] != SIG[i]) return false;
    auto be32 = [&](int at) {
        // Big-endian: 00 00 02 80 reads as 640. A value with the top bit set turns negative and
        // fails the check below.
        return static_cast<int>((uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
                                (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]));
    };
    w = be32(16);
    h = be32(20);
    return w > 0 && h > 0;
}

// The size an SVG renderer gives the picture: width/height attributes, else the viewBox.
bool read_svg_size(const std::string& path, int& w, int& h) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto tag_at = text.find("<svg");
    if (tag_at == std::string::npos) return false;
    auto tag_end = text.find('>', tag_at);
    // Only the opening tag is searched, so the width of a shape inside the picture is not taken
    // for the picture's own.
    std::string tag =
        text.substr(tag_at, tag_end == std::string::npos ? std::string::npos : tag_end - tag_at);
    auto attr = [&](const std::string& name, double& value) {
        std::smatch m;
        // The leading whitespace keeps "width" from matching inside "stroke-width". A unit after
        // the number is ignored: "48px" gives 48.
        std::regex re("\\s" + name + "\\s*=\\s*[\"']\\s*([0-9.]+)");
        if (!std::regex_search(tag, m, re)) return false;
        value = std::atof(m[1].str().c_str());
        return value > 0.0;
    };
    double fw = 0, fh = 0;
    if (attr("width", fw) && attr("height", fh)) {
        w = static_cast<int>(fw + 0.5);
        h = static_cast<int>(fh + 0.5);
        return w > 0 && h > 0;
    }
    std::smatch m;
    // Skips the two origin numbers: "0 0 24 32" gives 24 by 32.
    std::regex vb("viewBox\\s*=\\s*[\"']\\s*[-0-9.]+[\\s,]+[-0-9.]+[\\s,]+([0-9.]+)[\\s,]+([0-9.]+)");
    if (std::regex_search(tag, m, vb)) {
        w = static_cast<int>(std::atof(m[1].str().c_str()) + 0.5);
        h = static_cast<int>(std::atof(m[2].str().c_str()) + 0.5);
        return w > 0 && h > 0;
    }
    return false;
}

// Only the path is lowercased, so the suffix must be passed in lower case.
bool has_suffix(const std::string& s, const char* suffix) {
    std::string x(suffix);
    if (s.size() < x.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - x.size() + i])) != x[i]) return false;
    return true;
}

} // namespace

bool HeadlessResourceBackend::load_image(const std::string& resolved_path, Image& out, std::string& error) {
    int w = 0, h = 0;
    bool ok = has_suffix(resolved_path, ".svg") ? read_svg_size(resolved_path, w, h)
                                                : read_png_size(resolved_path, w, h);
    if (!ok) {
        error = "unreadable or unsupported image";
        return false;
    }
    // Starts from a fresh Image so no pixels of an earlier use remain; on failure the caller's
    // image is left untouched.
    out = Image();
    out.width = w;
    out.height = h;
    return true;
}

FontMetrics HeadlessResourceBackend::get_font_metrics(const Font&, int size) {
    // Close to DejaVu Sans, the default face.
    return {0.93f * size, 0.24f * size, 1.17f * size};
}

float HeadlessResourceBackend::get_string_width(const Font&, std::string_view text, int size) {
    float w = 0.0f;
    // Counts code points, not bytes: "né" at size 10 is two of them, so 12 pixels.
    for (char32_t cp : utf8_decode(text))
        if (!is_zero_width_codepoint(cp) && cp != '\n') w += 0.6f * size;
    return w;
}

} // namespace vordane
