// One HTTP exchange at a time over libcurl's multi interface, polled from the main loop (the node's
// process callback, or poll() by hand): it never blocks and starts no thread. The outcome arrives
// through request_completed with the transfer result, the HTTP status, the answer's headers and body.
// Loopback traffic never goes through a proxy, and curl is kept away from signals.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/net/net_result.hpp"

#include <string>
#include <vector>

namespace vordane {

// METHOD_ prefix: system headers define DELETE as a macro.
enum class HttpMethod { METHOD_GET, METHOD_POST, METHOD_PUT, METHOD_PATCH, METHOD_DELETE };

// Transfer outcome below HTTP; an answer with any status (404 too) is SUCCESS.
enum class HttpResult {
    SUCCESS,
    CANT_CONNECT,
    CANT_RESOLVE,
    CONNECTION_ERROR,
    TLS_HANDSHAKE_ERROR,
    NO_RESPONSE,
    BODY_SIZE_LIMIT_EXCEEDED,
    BODY_DECOMPRESS_FAILED,
    REQUEST_FAILED,
    REDIRECT_LIMIT_REACHED,
    TIMEOUT,
};

struct HttpResponse {
    HttpResult result = HttpResult::REQUEST_FAILED;
    int status = 0;                   // 0 without an HTTP answer
    std::vector<std::string> headers; // "Name: value", in the order received
    std::string body;
    std::string error; // curl's text when result is not SUCCESS
};

const char* http_method_name(HttpMethod method);

class HttpRequest : public Node {
  public:
    static constexpr double DEFAULT_TIMEOUT = 30.0;
    static constexpr size_t DEFAULT_BODY_LIMIT = 16 * 1024 * 1024;

    explicit HttpRequest(std::string name = "HttpRequest");
    ~HttpRequest() override;

    // Seconds for the whole exchange, connection included; 0 means no limit.
    void set_timeout(double seconds) { _timeout = seconds; }
    double get_timeout() const { return _timeout; }
    void set_body_size_limit(size_t bytes) { _body_limit = bytes; }

    // Starts one exchange; fails when one is already under way or curl refuses the set-up. The body is
    // sent as given (none for an empty text on GET and DELETE).
    NetResult request(const std::string& url, const std::vector<std::string>& headers = {},
                      HttpMethod method = HttpMethod::METHOD_GET, const std::string& body = "");
    // Abandons the exchange under way; request_completed is not emitted for it.
    void cancel_request();
    bool is_busy() const { return _busy; }

    // Advances the transfer; emits request_completed when it has finished.
    void poll();

    Signal<const HttpResponse&> request_completed;

    void _process(double delta) override;

  private:
    static size_t _write_body(char* data, size_t size, size_t count, void* self);
    static size_t _write_header(char* data, size_t size, size_t count, void* self);
    void _finish(int curl_code);

    void* _multi = nullptr;       // CURLM*, owned
    void* _easy = nullptr;        // CURL*, owned
    void* _header_list = nullptr; // curl_slist*, owned
    bool _busy = false;
    bool _body_too_large = false;
    double _timeout = DEFAULT_TIMEOUT;
    size_t _body_limit = DEFAULT_BODY_LIMIT;
    std::string _request_body;
    HttpResponse _response;
};

} // namespace vordane
