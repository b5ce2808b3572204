/*
 * Turns endpoint calls into HTTP exchanges, their answers into ApiResult, and keeps the sign-in
 * tokens current. Awaitable calls go straight to _make_request_async; queued ones reach it through
 * _queue_request, _process_queue and _execute_queued, which add ordering and retries.
 * _make_request_async sends through a short-lived HttpRequest child node and leaves the verdict to
 * _parse_response. Sign-ins store tokens through _take_tokens, while _process drives the expiry
 * check that may start a refresh. The refresh and the sign-out compare _token_generation after a
 * wait, since the tokens may have changed meanwhile. Entering the scene tree loads the base URL,
 * and requests need that tree.
 */
#include "account/database_manager.hpp"

#include "engine/core/host.hpp"
#include "engine/core/json.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/net/http_request.hpp"
#include "engine/net/url.hpp"
#include "foundation/error_handler.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vordane {

namespace {

constexpr const char* LOG_CATEGORY = "Network";
// Paths at the root of the host, without API_VERSION. _build_url matches them as prefixes, so
// "/docs/x" counts as one too.
const char* const ROOT_ENDPOINTS[] = {"/health", "/docs", "/openapi.json"};

// The header declares its own Method and includes no HTTP types, so the two enums meet only here.
// They are matched by name, so their numbers need not agree.
HttpMethod to_http(DatabaseManager::Method method) {
    switch (method) {
    case DatabaseManager::Method::METHOD_GET:
        return HttpMethod::METHOD_GET;
    case DatabaseManager::Method::METHOD_POST:
        return HttpMethod::METHOD_POST;
    case DatabaseManager::Method::METHOD_PUT:
        return HttpMethod::METHOD_PUT;
    case DatabaseManager::Method::METHOD_DELETE:
        return HttpMethod::METHOD_DELETE;
    case DatabaseManager::Method::METHOD_PATCH:
        return HttpMethod::METHOD_PATCH;
    }
    return HttpMethod::METHOD_GET;
}

// Text for the ApiResult of a failed transfer. _parse_response asks only when the result is not
// SUCCESS, so SUCCESS and unlisted values share the fallback.
const char* network_error_message(HttpResult result) {
    switch (result) {
    case HttpResult::CANT_CONNECT:
        return "Cannot connect to server";
    case HttpResult::CANT_RESOLVE:
        return "Cannot resolve hostname";
    case HttpResult::CONNECTION_ERROR:
        return "Connection error";
    case HttpResult::TLS_HANDSHAKE_ERROR:
        return "TLS handshake failed";
    case HttpResult::NO_RESPONSE:
        return "No response from server";
    case HttpResult::BODY_SIZE_LIMIT_EXCEEDED:
        return "Response body too large";
    case HttpResult::BODY_DECOMPRESS_FAILED:
        return "Failed to decompress response";
    case HttpResult::REQUEST_FAILED:
        return "Request failed";
    case HttpResult::REDIRECT_LIMIT_REACHED:
        return "Too many redirects";
    case HttpResult::TIMEOUT:
        return "Request timed out";
    case HttpResult::SUCCESS:
        break;
    }
    return "Unknown error";
}

// The text form of a query value: numbers and booleans as written, texts as they are.
std::string query_text(const Value& value) {
    // A null keeps its key with nothing after the equals sign, as in "q=".
    if (value.is_null()) return "";
    return value.to_string();
}

// Endpoints begin with a slash, so a base URL ending in one would double it at the join: "host//"
// becomes "host".
std::string strip_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// Token expiries are points on this clock, in whole unix seconds; an expiry handed to set_tokens
// must use the same clock.
int64_t now_seconds() {
    return Host::get().unix_time();
}

} // namespace

const char* DatabaseManager::method_name(Method method) {
    switch (method) {
    case Method::METHOD_GET:
        return "GET";
    case Method::METHOD_POST:
        return "POST";
    case Method::METHOD_PUT:
        return "PUT";
    case Method::METHOD_DELETE:
        return "DELETE";
    case Method::METHOD_PATCH:
        return "PATCH";
    }
    return "GET";
}

DatabaseManager::DatabaseManager(std::string name) : Node(std::move(name)) {
    // The expiry check keeps running while the game is paused.
    set_process_mode(ProcessMode::ALWAYS);
}

DatabaseManager::~DatabaseManager() = default;

// Loading on tree entry replaces whatever URL set_api_url had put in force before.
void DatabaseManager::_enter_tree() {
    _load_configuration();
}

// Later sources win: the default, then the project setting, then the environment, each taken only
// if check_api_url accepts it. A refused environment URL therefore leaves the setting's in force,
// and with both refused the empty default means offline play.
void DatabaseManager::_load_configuration() {
    std::string url = DEFAULT_API_URL;
    const Value setting = Host::get().project_setting(API_URL_SETTING);
    // An empty setting names no backend, as an absent one.
    if (!setting.is_null() && !setting.as_string().empty()) {
        const std::string candidate = setting.as_string();
        const std::string reason = check_api_url(candidate);
        if (reason.empty())
            url = strip_trailing_slashes(candidate);
        else
            log_error(LOG_CATEGORY, "API URL setting refused",
                      {{"source", API_URL_SETTING}, {"reason", reason}});
    }
    // An empty variable counts as unset, so it does not switch off a backend that the project
    // setting names.
    if (auto env = Host::get().env(API_URL_ENV); env && !env->empty()) {
        const std::string reason = check_api_url(*env);
        if (reason.empty())
            url = strip_trailing_slashes(*env);
        else
            log_error(LOG_CATEGORY, "API URL setting refused", {{"source", API_URL_ENV}, {"reason", reason}});
    }
    _base_url = url;
    log_debug(LOG_CATEGORY, "Configuration loaded", {{"api_url", _base_url}});
    _since_expiry_check = 0.0;
    if (_base_url.empty())
        log_info(LOG_CATEGORY, "No backend configured: playing offline");
    else
        log_info(LOG_CATEGORY, "DatabaseManager initialized", {{"api_url", _base_url}});
}

void DatabaseManager::_process(double delta) {
    _since_expiry_check += delta;
    // The remainder carries over, so long frames lose no time: a step of 130 seconds from zero
    // runs two checks at the 60-second interval and keeps 10.
    while (_since_expiry_check >= EXPIRY_CHECK_INTERVAL) {
        _since_expiry_check -= EXPIRY_CHECK_INTERVAL;
        _check_token_expiry();
    }
}

std::string DatabaseManager::check_api_url(const std::string& url) {
    if (url.empty()) return "empty URL";
    std::string reason;
    // Checked without trailing slashes, the form in which callers store it, so the URL that passes
    // here is the one requests use.
    auto parsed = parse_http_url(strip_trailing_slashes(url), &reason);
    if (!parsed) return reason;
    // Passwords and tokens travel in these requests: only a loopback test server may go unencrypted.
    if (parsed->scheme != "https" && !is_loopback_host(parsed->host))
        return "plain http is only allowed to a loopback address; use https";
    return "";
}

// Applies to requests that start from now on. Queued ones build their URL only when sent, so those
// still waiting go to the new address.
bool DatabaseManager::set_api_url(const std::string& url) {
    const std::string reason = check_api_url(url);
    if (!reason.empty()) {
        log_error(LOG_CATEGORY, "API URL refused", {{"reason", reason}});
        return false;
    }
    _base_url = strip_trailing_slashes(url);
    log_info(LOG_CATEGORY, "API URL changed", {{"url", _base_url}});
    return true;
}

// The expiry is a point in time, not a lifetime. An empty access token is accepted and means not
// connected. All fields and the generation change before the signal, so its listeners already see
// the new state.
void DatabaseManager::set_tokens(const std::string& p_access_token, const std::string& p_refresh_token,
                                 int64_t expiry) {
    _access_token = p_access_token;
    _refresh_token = p_refresh_token;
    _token_expiry = expiry;
    _connected = !_access_token.empty();
    ++_token_generation;
    connection_status_changed.emit(_connected);
    log_info(LOG_CATEGORY, "Tokens updated", {{"has_access", !_access_token.empty()}, {"expiry", expiry}});
}

void DatabaseManager::clear_tokens() {
    _access_token.clear();
    _refresh_token.clear();
    _token_expiry = 0;
    _connected = false;
    // Counted like a sign-in, so a refresh still under way drops its answer instead of bringing
    // the cleared tokens back.
    ++_token_generation;
    connection_status_changed.emit(false);
    log_info(LOG_CATEGORY, "Tokens cleared");
}

bool DatabaseManager::is_authenticated() const {
    // A token whose expiry equals the current second is already out, in line with the remaining <=
    // 0 test in _check_token_expiry. _connected does not follow the clock: it changes only in
    // set_tokens and clear_tokens.
    return !_access_token.empty() && _token_expiry > now_seconds();
}

std::string DatabaseManager::_build_url(const std::string& endpoint, const Dict& query_params) const {
    bool root = false;
    for (const char* prefix : ROOT_ENDPOINTS)
        if (endpoint.rfind(prefix, 0) == 0) root = true;
    // "/mechs/" becomes the base URL plus "/api/v1/mechs/", while "/health" is appended to the
    // base URL directly.
    std::string url = root ? _base_url + endpoint : _base_url + API_VERSION + endpoint;
    if (!query_params.empty()) {
        url += "?";
        bool first = true;
        for (const auto& [key, value] : query_params) {
            if (!first) url += "&";
            first = false;
            // Only the value is encoded. The key goes in as it stands, so callers must pass keys
            // that need no encoding.
            url += key + "=" + percent_encode(query_text(value));
        }
    }
    return url;
}

std::vector<std::string> DatabaseManager::_build_headers(bool auth_required) const {
    std::vector<std::string> headers = {"Content-Type: application/json", "Accept: application/json",
                                        std::string("X-Client-Version: ") + CLIENT_VERSION};
    // Without a token the header is left out rather than sent empty. _make_request_async has
    // turned such calls away before, so this matters to direct callers.
    if (auth_required && !_access_token.empty()) headers.push_back("Authorization: Bearer " + _access_token);
    return headers;
}

// The arguments are taken by value because the coroutine outlives the call: references could
// dangle while it waits for the answer. Each failure comes back as an ApiResult, with status 0
// where no HTTP answer exists.
Task<ApiResult> DatabaseManager::_make_request_async(Method method, std::string endpoint, Dict body,
                                                     Dict query_params, bool auth_required) {
    // This check comes before the backend check, so an offline call that needs a sign-in gets
    // AUTH_REQUIRED when there is none. An expired token is refused as well; no refresh is started
    // here.
    if (auth_required && !is_authenticated())
        co_return ApiResult::fail("AUTH_REQUIRED", "Authentication required", 401);
    // Nowhere to send it: no name is resolved, nothing leaves the machine.
    if (!has_backend()) co_return ApiResult::fail("NO_BACKEND", "No backend configured", 0);
    SceneTree* tree = get_tree();
    if (!tree) co_return ApiResult::fail("REQUEST_FAILED", "Failed to initiate request", 0);

    // URL and headers are fixed before the wait: a token or base URL that changes during the
    // exchange does not affect it.
    const std::string url = _build_url(endpoint, query_params);
    const std::vector<std::string> headers = _build_headers(auth_required);
    // An empty Dict sends no payload at all, not "{}".
    const std::string payload = body.empty() ? std::string() : to_json(Value(body));
    auto owned = std::make_unique<HttpRequest>("ApiRequest");
    owned->set_timeout(_timeout);
    owned->set_body_size_limit(MAX_BODY_BYTES);
    // The node now belongs to the tree and http only points to it, so both ways out below must
    // call queue_free or finished request nodes would pile up.
    HttpRequest* http = add_child_as(std::move(owned));
    log_debug(LOG_CATEGORY, "Making request",
              {{"method", method_name(method)}, {"endpoint", endpoint}, {"auth", auth_required}});
    // Without this exit the coroutine would wait for the completion of a request that did not
    // start.
    if (!http->request(url, headers, to_http(method), payload).ok) {
        http->queue_free();
        co_return ApiResult::fail("REQUEST_FAILED", "Failed to initiate request", 0);
    }
    // Other requests and token changes can run during this wait, so code that resumes after it
    // must not rely on member values read before.
    HttpResponse response = co_await http->request_completed;
    http->queue_free();
    co_return _parse_response(endpoint, static_cast<int>(response.result), response.status, response.body);
}

// Judges in order: the transfer, then the body, then the status. A failed transfer ends it first,
// because there is no complete answer to read.
ApiResult DatabaseManager::_parse_response(const std::string& endpoint, int transfer_result, int status,
                                           const std::string& body) {
    const auto result = static_cast<HttpResult>(transfer_result);
    if (result != HttpResult::SUCCESS) {
        ErrorHandler::report("Network error", ErrorHandler::ErrorCategory::NETWORK,
                             ErrorHandler::ErrorSeverity::MEDIUM,
                             {{"endpoint", endpoint}, {"result", transfer_result}}, false);
        return ApiResult::fail("NETWORK_ERROR", network_error_message(result), 0);
    }
    // Stays empty when the body is missing, is not JSON, or is JSON other than an object; the
    // status alone then decides. A 502 with an HTML page becomes HTTP_ERROR with "HTTP Error 502",
    // and a 200 with unreadable JSON is a success without data, so callers needing a field must
    // check for it, as _take_tokens does.
    Dict data;
    if (!body.empty()) {
        JsonParseResult parsed = parse_json(body);
        if (!parsed.ok) {
            ErrorHandler::report("Failed to parse response JSON", ErrorHandler::ErrorCategory::NETWORK,
                                 ErrorHandler::ErrorSeverity::LOW,
                                 {{"endpoint", endpoint}, {"error", parsed.error_message}}, false);
        } else if (parsed.value.is_dict()) {
            data = parsed.value.dict();
        }
    }
    if (status >= 400) {
        // The backend's own code and message are used only when they are non-empty texts. A
        // numeric code such as 12 gives HTTP_ERROR.
        const Value& code_value = data.get("code");
        const Value& message_value = data.get("message");
        const std::string code =
            code_value.is_string() && !code_value.as_string().empty() ? code_value.as_string() : "HTTP_ERROR";
        const std::string message = message_value.is_string() && !message_value.as_string().empty()
                                        ? message_value.as_string()
                                        : "HTTP Error " + std::to_string(status);
        log_debug(LOG_CATEGORY, "HTTP error | endpoint=" + endpoint + ", status=" + std::to_string(status) +
                                    ", code=" + code);
        return ApiResult::fail(code, message, status);
    }
    // Statuses from 400 up have returned above, so only 200 to 299 pass: a 204 without a body
    // succeeds with empty data, a 302 does not.
    if (status < 200 || status >= 300) {
        // Redirects are not followed, and a 3xx carries no answer of the API: taking its body for one
        // would sign in from whatever sits behind the redirecting host.
        log_warning(LOG_CATEGORY, "Unexpected answer status", {{"endpoint", endpoint}, {"status", status}});
        return ApiResult::fail("INVALID_RESPONSE", "Unexpected HTTP status " + std::to_string(status),
                               status);
    }
    log_debug(LOG_CATEGORY, "Request successful", {{"endpoint", endpoint}, {"status", status}});
    return ApiResult::ok(std::move(data), status);
}

// One attempt, started at once: the awaitable calls use neither the retries nor the concurrency
// limit of the queue.
Task<ApiResult> DatabaseManager::get_async(std::string endpoint, Dict query_params, bool auth_required) {
    co_return co_await _make_request_async(Method::METHOD_GET, std::move(endpoint), {},
                                           std::move(query_params), auth_required);
}

Task<ApiResult> DatabaseManager::post_async(std::string endpoint, Dict body, bool auth_required) {
    co_return co_await _make_request_async(Method::METHOD_POST, std::move(endpoint), std::move(body), {},
                                           auth_required);
}

Task<ApiResult> DatabaseManager::put_async(std::string endpoint, Dict body, bool auth_required) {
    co_return co_await _make_request_async(Method::METHOD_PUT, std::move(endpoint), std::move(body), {},
                                           auth_required);
}

Task<ApiResult> DatabaseManager::patch_async(std::string endpoint, Dict body, bool auth_required) {
    co_return co_await _make_request_async(Method::METHOD_PATCH, std::move(endpoint), std::move(body), {},
                                           auth_required);
}

Task<ApiResult> DatabaseManager::delete_async(std::string endpoint, bool auth_required) {
    co_return co_await _make_request_async(Method::METHOD_DELETE, std::move(endpoint), {}, {}, auth_required);
}

// --- Queue ---

int DatabaseManager::_queue_request(Method method, const std::string& endpoint, const Dict& body,
                                    const Dict& query_params, bool auth_required, Priority priority) {
    // Holds copies, since the request may go out long after the caller's arguments are gone. The
    // token is not among them: it is read when the request is sent.
    QueuedRequest request;
    // The id stays with the request through its retries and is its key in _retry_counts.
    request.id = ++_request_counter;
    request.method = method;
    request.endpoint = endpoint;
    request.body = body;
    request.query_params = query_params;
    request.auth_required = auth_required;
    request.priority = priority;
    _pending.push_back(std::move(request));
    // Stable: among equal priorities the earlier request goes first.
    std::stable_sort(_pending.begin(), _pending.end(), [](const QueuedRequest& a, const QueuedRequest& b) {
        // Higher values go first: NORMAL a, HIGH b, NORMAL c come out as b, a, c.
        return static_cast<int>(a.priority) > static_cast<int>(b.priority);
    });
    // Copied before the queue runs: if a request ends inside _process_queue and a listener queues
    // another, _request_counter has already moved on.
    const int id = _request_counter;
    _process_queue();
    return id;
}

// The outcome signals carry the endpoint and the result, not the id returned here.
int DatabaseManager::get_request(const std::string& endpoint, const Dict& query_params, bool auth_required) {
    return _queue_request(Method::METHOD_GET, endpoint, {}, query_params, auth_required, Priority::NORMAL);
}

int DatabaseManager::post_request(const std::string& endpoint, const Dict& body, bool auth_required) {
    return _queue_request(Method::METHOD_POST, endpoint, body, {}, auth_required, Priority::NORMAL);
}

int DatabaseManager::put_request(const std::string& endpoint, const Dict& body, bool auth_required) {
    return _queue_request(Method::METHOD_PUT, endpoint, body, {}, auth_required, Priority::NORMAL);
}

int DatabaseManager::delete_request(const std::string& endpoint, bool auth_required) {
    return _queue_request(Method::METHOD_DELETE, endpoint, {}, {}, auth_required, Priority::NORMAL);
}

// Starts at most one request per call. The places still fill up because it is called for each
// request queued and again whenever one finishes or begins its retry wait.
void DatabaseManager::_process_queue() {
    if (_pending.empty() || _in_flight >= QUEUE_CONCURRENCY) return;
    // Removed from the list and counted before it starts, because _execute_queued may call back
    // into this method before it returns.
    QueuedRequest request = std::move(_pending.front());
    _pending.erase(_pending.begin());
    ++_in_flight;
    _execute_queued(std::move(request));
}

// Retries what may pass by itself: no HTTP answer (0), 408 and server errors. NO_BACKEND also
// carries status 0, so it must be ruled out first. A 401, a 404 or a refused 3xx is final.
bool DatabaseManager::_is_retryable(const ApiResult& result) {
    if (result.error_code == "NO_BACKEND") return false;
    return result.status_code == 0 || result.status_code == 408 || result.status_code >= 500;
}

Task<> DatabaseManager::_execute_queued(QueuedRequest request) {
    // Fields are copied, not moved: the request is needed again for the signal or a retry.
    ApiResult result = co_await _make_request_async(request.method, request.endpoint, request.body,
                                                    request.query_params, request.auth_required);
    // Must come before the _process_queue calls below, or with four in flight the place just freed
    // would still count as taken.
    --_in_flight;
    if (result.success) {
        _retry_counts.erase(request.id);
        request_completed.emit(request.endpoint, result);
    } else {
        // A first failure creates the entry with 0. With MAX_RETRIES at 3 a request is sent at
        // most four times, the first attempt included.
        int& retries = _retry_counts[request.id];
        if (retries < MAX_RETRIES && _is_retryable(result)) {
            ++retries;
            log_warning(LOG_CATEGORY, "Retrying request",
                        {{"endpoint", request.endpoint}, {"attempt", retries}});
            // The place in flight is free while the request waits, so the next one may start meanwhile.
            _process_queue();
            // During this wait the request is neither in _pending nor counted in _in_flight, so
            // pending_request_count and in_flight_request_count both leave it out.
            co_await get_tree()->wait(RETRY_DELAY);
            // It returns to the front, ahead of requests already waiting; the next call to
            // _queue_request sorts the list by priority again.
            _pending.insert(_pending.begin(), std::move(request));
            _process_queue();
            co_return;
        }
        // Dropped once the outcome is final, so the map holds only requests that may still be
        // retried.
        _retry_counts.erase(request.id);
        request_failed.emit(request.endpoint, result);
    }
    _process_queue();
}

// --- Tokens ---

ApiResult DatabaseManager::_take_tokens(ApiResult result) {
    // A failed sign-in leaves the tokens of an earlier one in place.
    if (!result.success) return result;
    const Value& access = result.data.get("access_token");
    if (!access.is_string() || access.as_string().empty()) {
        // A 200 whose body is not a sign-in answer must not pass for one.
        log_warning(LOG_CATEGORY, "Sign-in answer without an access token", {{"status", result.status_code}});
        return ApiResult::fail("INVALID_RESPONSE", "Invalid response from server", result.status_code);
    }
    const Value& refresh = result.data.get("refresh_token");
    // The lifetime is turned into a point in time here. A missing refresh token is stored as
    // empty, which means this sign-in cannot be renewed once it expires.
    set_tokens(access.as_string(), refresh.is_string() ? refresh.as_string() : "",
               now_seconds() + _token_lifetime(result.data));
    return result;
}

int64_t DatabaseManager::_token_lifetime(const Dict& answer) {
    const Value& value = answer.get("expires_in");
    if (value.is_float()) {
        const double seconds = value.as_float();
        // Clamping does not remove a NaN, and converting one to an integer is undefined, so it
        // must be caught before the cast.
        if (!std::isfinite(seconds)) return DEFAULT_TOKEN_LIFETIME;
        // Clamped as a real: converting a huge one to an integer first would already overflow.
        return static_cast<int64_t>(std::clamp(seconds, 0.0, static_cast<double>(MAX_TOKEN_LIFETIME)));
    }
    // A negative lifetime becomes 0, which makes the token expired at once: -5 gives 0, and
    // 4000000 gives 2592000.
    if (value.is_int()) return std::clamp<int64_t>(value.as_int(), 0, MAX_TOKEN_LIFETIME);
    // Reached when the field is absent or not a number; the text "3600" also yields 1800.
    return DEFAULT_TOKEN_LIFETIME;
}

Task<ApiResult> DatabaseManager::do_refresh_token() {
    if (_refresh_token.empty()) {
        log_debug(LOG_CATEGORY, "No refresh token available");
        token_expired.emit();
        co_return ApiResult::fail("AUTH_REQUIRED", "Authentication required", 401);
    }
    // A sign-in or sign-out while the refresh is under way owns the tokens from then on.
    const uint64_t generation = _token_generation;
    Dict body{{"refresh_token", _refresh_token}};
    ApiResult result = co_await post_async("/auth/refresh", std::move(body), false);
    // The answer is still handed to the caller, but its tokens are not stored and nothing is
    // cleared or signalled.
    if (generation != _token_generation) co_return result;
    const Value& access = result.data.get("access_token");
    if (result.success && access.is_string() && !access.as_string().empty()) {
        // Written directly rather than through set_tokens, so the generation stays the same:
        // logout relies on that to go on after a successful renewal. connection_status_changed is
        // not emitted either.
        _access_token = access.as_string();
        const Value& refresh = result.data.get("refresh_token");
        // An answer without a refresh token keeps the one in use, unlike a sign-in, which stores
        // an empty one.
        if (refresh.is_string()) _refresh_token = refresh.as_string();
        _token_expiry = now_seconds() + _token_lifetime(result.data);
        token_refreshed.emit(_access_token);
        log_info(LOG_CATEGORY, "Token refreshed successfully");
        co_return result;
    }
    // A success without an access token becomes a failure, so the caller does not take it for a
    // renewal.
    if (result.success)
        result = ApiResult::fail("INVALID_RESPONSE", "Invalid response from server", result.status_code);
    log_debug(LOG_CATEGORY, "Token refresh failed | error=" + result.error_message);
    // Cleared before token_expired goes out, so its listeners find the node already signed out.
    clear_tokens();
    token_expired.emit();
    co_return result;
}

Task<> DatabaseManager::_refresh_in_background() {
    // A check that comes due while a refresh is still waiting, or a second one in the same long
    // frame, must not send the same refresh token again.
    if (_refresh_running) co_return;
    _refresh_running = true;
    co_await do_refresh_token();
    _refresh_running = false;
}

void DatabaseManager::_check_token_expiry() {
    if (_access_token.empty()) return;
    const int64_t remaining = _token_expiry - now_seconds();
    if (remaining <= 0) {
        if (!_refresh_token.empty()) {
            // An expired token can still be renewed with the refresh token.
            log_warning(LOG_CATEGORY, "Access token expired, refreshing");
            // Not awaited: the check returns, and the outcome arrives through token_refreshed or
            // token_expired.
            _refresh_in_background();
            return;
        }
        log_warning(LOG_CATEGORY, "Access token expired");
        token_expired.emit();
        return;
    }
    // With the threshold at 300, a token with 299 seconds left is renewed now; one with 301 waits
    // for the next check, when about 241 remain.
    if (remaining <= TOKEN_REFRESH_THRESHOLD && !_refresh_token.empty()) {
        log_info(LOG_CATEGORY, "Token expiring soon, refreshing", {{"seconds_remaining", remaining}});
        _refresh_in_background();
    }
}

// --- Endpoints ---

Task<ApiResult> DatabaseManager::check_health() {
    // Needs no sign-in, so it can be asked before there are any tokens.
    co_return co_await get_async("/health", {}, false);
}

Task<ApiResult> DatabaseManager::register_user(std::string username, std::string email,
                                               std::string password) {
    Dict body{{"username", username}, {"email", email}, {"password", password}};
    // No tokens are taken from this answer: to be signed in, the caller follows up with login.
    co_return co_await post_async("/auth/register", std::move(body), false);
}

Task<ApiResult> DatabaseManager::login(std::string username, std::string password) {
    Dict body{{"username", username}, {"password", password}};
    ApiResult result = co_await post_async("/auth/login", std::move(body), false);
    // The caller sees a success only once the tokens are stored; an answer without an access token
    // reaches it as INVALID_RESPONSE.
    co_return _take_tokens(std::move(result));
}

Task<ApiResult> DatabaseManager::login_guest(std::string device_id) {
    Dict body{{"device_id", device_id}};
    ApiResult result = co_await post_async("/auth/guest", std::move(body), false);
    co_return _take_tokens(std::move(result));
}

Task<ApiResult> DatabaseManager::logout() {
    const uint64_t generation = _token_generation;
    // An access token that ran out is renewed first, so that the server still ends the session.
    if (!is_authenticated() && !_refresh_token.empty()) co_await do_refresh_token();
    // A failed renewal has cleared the tokens already; a sign-in that finished meanwhile keeps its own.
    if (generation != _token_generation)
        co_return ApiResult::fail("AUTH_REQUIRED", "Authentication required", 401);
    // Read after the renewal above, which may have replaced the refresh token.
    Dict body{{"refresh_token", _refresh_token}};
    ApiResult result = co_await post_async("/auth/logout", std::move(body), true);
    // The local tokens go even when the server call failed, so the player is signed out here
    // either way and the result only tells how the server answered. Tokens set by another sign-in
    // during the wait are kept.
    if (generation == _token_generation) clear_tokens();
    co_return result;
}

Task<ApiResult> DatabaseManager::get_current_user() {
    // Leaves auth_required at its default of true, as the user, mech and pilot calls below do:
    // without a valid token they send nothing and return AUTH_REQUIRED.
    co_return co_await get_async("/users/me");
}

Task<ApiResult> DatabaseManager::update_user(Dict data) {
    co_return co_await put_async("/users/me", std::move(data));
}

Task<ApiResult> DatabaseManager::get_mechs() {
    co_return co_await get_async("/mechs/");
}

Task<ApiResult> DatabaseManager::get_mech(std::string mech_id) {
    // An id may hold characters that have a meaning in a URL, such as "?"; encoded, it stays part
    // of the path.
    co_return co_await get_async("/mechs/" + percent_encode(mech_id));
}

Task<ApiResult> DatabaseManager::create_mech(Dict mech_data) {
    co_return co_await post_async("/mechs/", std::move(mech_data));
}

Task<ApiResult> DatabaseManager::update_mech(std::string mech_id, Dict mech_data) {
    co_return co_await put_async("/mechs/" + percent_encode(mech_id), std::move(mech_data));
}

Task<ApiResult> DatabaseManager::delete_mech(std::string mech_id) {
    co_return co_await delete_async("/mechs/" + percent_encode(mech_id));
}

Task<ApiResult> DatabaseManager::get_pilots() {
    // The collection path keeps its trailing slash, which _build_url does not trim; the calls for
    // a single pilot append the id right after it.
    co_return co_await get_async("/pilots/");
}

Task<ApiResult> DatabaseManager::get_pilot(std::string pilot_id) {
    co_return co_await get_async("/pilots/" + percent_encode(pilot_id));
}

Task<ApiResult> DatabaseManager::create_pilot(Dict pilot_data) {
    co_return co_await post_async("/pilots/", std::move(pilot_data));
}

Task<ApiResult> DatabaseManager::update_pilot(std::string pilot_id, Dict pilot_data) {
    co_return co_await put_async("/pilots/" + percent_encode(pilot_id), std::move(pilot_data));
}

Task<ApiResult> DatabaseManager::delete_pilot(std::string pilot_id) {
    co_return co_await delete_async("/pilots/" + percent_encode(pilot_id));
}

} // namespace vordane
