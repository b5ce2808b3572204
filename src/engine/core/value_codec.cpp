// MessagePack encoding through nlohmann-json; decoding through its SAX interface so the depth is bounded
// while the document is read.
#include "engine/core/value_codec.hpp"

#include "engine/core/json_bridge.hpp"

namespace vordane {

namespace {

// Builds a Value directly from SAX events, refusing documents nested deeper than the limit.
class BoundedBuilder {
  public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    explicit BoundedBuilder(int max_depth) : _max_depth(max_depth) {}

    bool null() { return put(Value()); }
    bool boolean(bool b) { return put(Value(b)); }
    bool number_integer(number_integer_t i) { return put(Value(static_cast<int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) {
        if (u > static_cast<uint64_t>(INT64_MAX)) return put(Value(static_cast<double>(u)));
        return put(Value(static_cast<int64_t>(u)));
    }
    bool number_float(number_float_t f, const string_t&) { return put(Value(static_cast<double>(f))); }
    bool string(string_t& s) { return put(Value(std::move(s))); }
    bool binary(binary_t&) {
        error = "binary values are not supported";
        return false;
    }
    bool start_object(std::size_t) { return open(Value(Dict())); }
    bool key(string_t& k) {
        _pending_keys.back() = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value(Array())); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        error = std::string(ex.what()) + " at byte " + std::to_string(position);
        return false;
    }

    Value root;
    bool has_root = false;
    std::string error;

  private:
    bool open(Value container) {
        if (static_cast<int>(_stack.size()) >= _max_depth) {
            error = "nesting deeper than " + std::to_string(_max_depth);
            return false;
        }
        _stack.push_back(std::move(container));
        _pending_keys.emplace_back();
        return true;
    }
    bool close() {
        Value done = std::move(_stack.back());
        _stack.pop_back();
        _pending_keys.pop_back();
        return put(std::move(done));
    }
    bool put(Value v) {
        if (_stack.empty()) {
            root = std::move(v);
            has_root = true;
            return true;
        }
        Value& top = _stack.back();
        if (top.is_array())
            top.array().push_back(std::move(v));
        else
            top.dict().set(_pending_keys.back(), std::move(v));
        return true;
    }

    int _max_depth;
    std::vector<Value> _stack;
    std::vector<std::string> _pending_keys;
};

} // namespace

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
    BoundedBuilder builder(limits.max_depth);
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
