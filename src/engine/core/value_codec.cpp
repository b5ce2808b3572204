// MessagePack encoding through nlohmann-json; decoding through its SAX interface (BoundedValueBuilder) so
// the depth is bounded while the document is read and wide maps cost no more per key than narrow ones.
#include "engine/core/value_codec.hpp"

#include "engine/core/json_bridge.hpp"

namespace vordane {

Bytes ValueCodec::encode(const Value& value) {
    nlohmann::ordered_json j = to_nlohmann<nlohmann::ordered_json>(value);
    Bytes out;
    out.push_back(FORMAT_VERSION);
    nlohmann::ordered_json::to_msgpack(j, nlohmann::detail::output_adapter<uint8_t>(out));
    return out;
}

DecodeResult ValueCodec::decode(const Bytes& data, const DecodeLimits& limits) {
    return decode(data.data(), data.size(), limits);
}

DecodeResult ValueCodec::decode(const uint8_t* data, size_t size, const DecodeLimits& limits) {
    DecodeResult result;
    if (size == 0 || data == nullptr) {
        result.error = "empty input";
        return result;
    }
    if (size > limits.max_bytes) {
        result.error = "input of " + std::to_string(size) + " bytes exceeds the limit of " +
                       std::to_string(limits.max_bytes);
        return result;
    }
    if (data[0] != FORMAT_VERSION) {
        result.error = "unknown format version " + std::to_string(data[0]);
        return result;
    }
    // Our encoder never repeats a key, and a Dict cannot hold one twice: a map that does is damaged or
    // forged.
    BoundedValueBuilder builder(limits.max_depth, BoundedValueBuilder::RepeatedKeys::REFUSE);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(data + 1, data + size, &builder,
                                       nlohmann::json::input_format_t::msgpack, true);
    } catch (const std::exception& e) {
        builder.error = e.what();
        ok = false;
    }
    if (!ok || !builder.has_root) {
        result.error = builder.error.empty() ? "malformed input" : builder.error;
        return result;
    }
    result.ok = true;
    result.value = std::move(builder.root);
    return result;
}

} // namespace vordane
