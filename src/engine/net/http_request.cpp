// libcurl multi transfer of one request, the mapping of curl's codes to HttpResult.
#include "engine/net/http_request.hpp"

#include <curl/curl.h>

#include <mutex>

namespace vordane {

namespace {

// curl's global set-up has to happen before any handle is made; call_once runs it a single time
// even when nodes are first built on several threads.
void ensure_curl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult map_result(CURLcode code, bool body_too_large) {
    switch (code) {
    case CURLE_OK:
        return HttpResult::SUCCESS;
    case CURLE_COULDNT_CONNECT:
        return HttpResult::CANT_CONNECT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpResult::CANT_RESOLVE;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return HttpResult::TLS_HANDSHAKE_ERROR;
    case CURLE_GOT_NOTHING:
        return HttpResult::NO_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return HttpResult::CONNECTION_ERROR;
    case CURLE_BAD_CONTENT_ENCODING:
        return HttpResult::BODY_DECOMPRESS_FAILED;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpResult::REDIRECT_LIMIT_REACHED;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpResult::TIMEOUT;
    // curl gives this code whenever a write callback refuses data, so the flag set by _write_body
    // tells the size limit from other causes.
    case CURLE_WRITE_ERROR:
        return body_too_large ? HttpResult::BODY_SIZE_LIMIT_EXCEEDED : HttpResult::REQUEST_FAILED;
    default:
        return HttpResult::REQUEST_FAILED;
    }
}

} // namespace

const char* http_method_name(HttpMethod method) {
    switch (method) {
    case HttpMethod::METHOD_GET:
        return "GET";
    case HttpMethod::METHOD_POST:
        return "POST";
    case HttpMethod::METHOD_PUT:
        return "PUT";
    case HttpMethod::METHOD_PATCH:
        return "PATCH";
    case HttpMethod::METHOD_DELETE:
        return "DELETE";
    }
    // Reached only by a value outside the enum.
    return "GET";
}

HttpRequest::HttpRequest(std::string name) : Node(std::move(name)) {
    ensure_curl();
}

// The transfer is detached and freed first, as the multi handle should be cleaned up only once no
// easy handle is attached.
HttpRequest::~HttpRequest() {
    cancel_request();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

NetResult HttpRequest::request(const std::string& url, const std::vector<std::string>& headers,
                               HttpMethod method, const std::string& body) {
    if (_busy) return NetResult::failure("A request is already under way");
    // Made on first use and kept for later requests, which lets curl reuse open connections.
    if (!_multi) _multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    if (!_multi || !easy) {
        if (easy) curl_easy_cleanup(easy);
        return NetResult::failure("Cannot create the HTTP transfer");
    }
    // curl does not copy the data given to CURLOPT_POSTFIELDS, so the body is kept in a member
    // that lives as long as the transfer.
    _request_body = body;
    _response = HttpResponse{};
    _body_too_large = false;

    curl_slist* list = nullptr;
    for (const auto& h : headers)
        list = curl_slist_append(list, h.c_str());
    // No "100-continue" round trip before a large body.
    list = curl_slist_append(list, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // The star matches every host, so proxies set in the environment are bypassed for all
    // requests, not just loopback ones.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(_timeout * 1000.0));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::_write_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::_write_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");

    // POST, PUT and PATCH send a body even when it is empty; GET and DELETE only when there is
    // text.
    bool sends_body = method == HttpMethod::METHOD_POST || method == HttpMethod::METHOD_PUT ||
                      method == HttpMethod::METHOD_PATCH || !_request_body.empty();
    if (method == HttpMethod::METHOD_GET && !sends_body) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (sends_body) {
            // This option turns the request into a POST, and the custom name below then replaces
            // the verb: a GET with a body is sent this way under the name GET. The explicit size
            // keeps bodies with zero bytes whole.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, _request_body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(_request_body.size()));
        }
        if (method != HttpMethod::METHOD_POST)
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, http_method_name(method));
    }

    // The members are set only after this succeeds, so on failure the handle and list are freed
    // here; cancel_request would not know of them.
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        curl_slist_free_all(list);
        return NetResult::failure("Cannot start the HTTP transfer");
    }
    _easy = easy;
    _header_list = list;
    _busy = true;
    return NetResult::success();
}

// `_easy` marks a live transfer, so a second call does nothing. The handle leaves the multi handle
// before it is freed, and the header list goes last because the easy handle refers to it until
// then.
void HttpRequest::cancel_request() {
    if (!_easy) return;
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(_easy));
    curl_easy_cleanup(static_cast<CURL*>(_easy));
    curl_slist_free_all(static_cast<curl_slist*>(_header_list));
    _easy = nullptr;
    _header_list = nullptr;
    _busy = false;
}

void HttpRequest::_process(double delta) {
    (void)delta;
    poll();
}

void HttpRequest::poll() {
    if (!_busy) return;
    auto* multi = static_cast<CURLM*>(_multi);
    int running = 0;
    curl_multi_poll(multi, nullptr, 0, 0, nullptr); // timeout 0: never waits
    // The body and header callbacks run inside this call, on the polling thread.
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == _easy) {
            _finish(static_cast<int>(msg->data.result));
            // _finish has freed the handle, which also invalidates `msg`, and a listener may have
            // started another request, so the loop must not go on.
            return;
        }
    }
}

// Everything needed from the transfer is gathered before cancel_request frees it. The status stays
// 0 when no HTTP answer came.
void HttpRequest::_finish(int curl_code) {
    auto code = static_cast<CURLcode>(curl_code);
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(_easy), CURLINFO_RESPONSE_CODE, &status);
    // Moved to a local because a listener that calls request() resets `_response` while this
    // answer is still being delivered.
    HttpResponse response = std::move(_response);
    _response = HttpResponse{};
    response.result = map_result(code, _body_too_large);
    response.status = static_cast<int>(status);
    if (code != CURLE_OK) response.error = curl_easy_strerror(code);
    cancel_request(); // frees the transfer; a listener may start the next one
    request_completed.emit(response);
}

// Called by curl for each piece of the body. A piece that would pass the limit is refused whole:
// with a limit of 10 and 8 bytes stored, 4 more leave the body at 8. Landing exactly on the limit
// is allowed.
size_t HttpRequest::_write_body(char* data, size_t size, size_t count, void* self) {
    auto* req = static_cast<HttpRequest*>(self);
    size_t n = size * count;
    if (req->_response.body.size() + n > req->_body_limit) {
        req->_body_too_large = true;
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    }
    req->_response.body.append(data, n);
    return n;
}

// curl passes one complete header line per call, line ending included. The status line and the
// blank closing line are not stored, yet the full count is returned, since any other number would
// abort the transfer.
size_t HttpRequest::_write_header(char* data, size_t size, size_t count, void* self) {
    auto* req = static_cast<HttpRequest*>(self);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // A status line opens a new answer (after a "100 Continue" or a redirect): keep the last one only.
    if (line.rfind("HTTP/", 0) == 0)
        req->_response.headers.clear();
    else if (!line.empty())
        req->_response.headers.push_back(line);
    return n;
}

} // namespace vordane
