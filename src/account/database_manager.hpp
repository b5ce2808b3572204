// The client's one gateway to the backend's HTTP API: the global service node "DatabaseManager". It keeps
// the base URL, the bearer tokens of the current sign-in (in memory only), and sends JSON requests two
// ways: awaitable (the caller gets its ApiResult) and queued (priorities, up to four in flight, retries of
// retryable failures, outcome by signal). One operation per backend endpoint sits on top.
//
// The base URL must be https, except http to a loopback address; anything else is refused with a logged
// reason and the previous URL stays. Path ids and query values are percent-encoded. No token or password
// ever reaches a log line.
//
// Without a configured backend (no project setting, no VORDANE_API_URL) the base URL is empty and the
// game plays offline: one INFO line says so at start and no request is ever sent; every request fails at
// once with NO_BACKEND, not retried, not reported as a network error.
//
// What the backend answers is bounded: a 3xx (or any status outside 200-399 that is not an error) is
// INVALID_RESPONSE, so a redirect never signs anyone in; a token lifetime is clamped to
// 0..MAX_TOKEN_LIFETIME before it is added to the clock.
#pragma once

#include "account/api_result.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vordane {

class DatabaseManager : public Node {
  public:
    static constexpr const char* SERVICE_NAME = "DatabaseManager";
    // Empty: no backend unless the project setting or the environment names one.
    static constexpr const char* DEFAULT_API_URL = "";
    static constexpr const char* API_URL_SETTING = "vordane/api_url";
    static constexpr const char* API_URL_ENV = "VORDANE_API_URL";
    static constexpr const char* API_VERSION = "/api/v1";
    static constexpr const char* CLIENT_VERSION = "1.0.0";
    static constexpr double DEFAULT_TIMEOUT = 30.0;
    static constexpr int MAX_RETRIES = 3;
    static constexpr double RETRY_DELAY = 1.0;
    static constexpr int64_t TOKEN_REFRESH_THRESHOLD = 300;
    static constexpr double EXPIRY_CHECK_INTERVAL = 60.0;
    static constexpr int64_t DEFAULT_TOKEN_LIFETIME = 1800;
    // The longest lifetime taken from an answer (30 days, the remembered session's); longer ones are cut.
    static constexpr int64_t MAX_TOKEN_LIFETIME = 2592000;
    static constexpr int QUEUE_CONCURRENCY = 4;
    // Answers larger than this are a failure ("Response body too large"); the API's are small.
    static constexpr size_t MAX_BODY_BYTES = 4 * 1024 * 1024;

    // METHOD_ prefix: system headers define DELETE as a macro.
    enum class Method : int {
        METHOD_GET = 0,
        METHOD_POST = 1,
        METHOD_PUT = 2,
        METHOD_DELETE = 3,
        METHOD_PATCH = 4
    };
    enum class Priority : int { LOW = 0, NORMAL = 1, HIGH = 2, CRITICAL = 3 };
    static const char* method_name(Method method);

    explicit DatabaseManager(std::string name = SERVICE_NAME);
    ~DatabaseManager() override;

    // Signals. The endpoint is the path below the prefix ("/users/me").
    Signal<const std::string&, const ApiResult&> request_completed;
    Signal<const std::string&, const ApiResult&> request_failed;
    Signal<bool> connection_status_changed;
    Signal<const std::string&> token_refreshed;
    Signal<> token_expired;

    // Configuration and tokens.
    const std::string& get_api_url() const { return _base_url; }
    // A backend is configured: requests are sent.
    bool has_backend() const { return !_base_url.empty(); }
    // False (and the reason logged) for a URL that is empty, malformed, or plain http to a host that is
    // not loopback; the URL in force stays.
    bool set_api_url(const std::string& url);
    // The reason a URL would be refused; "" when it is acceptable. Trailing slashes are not part of it.
    static std::string check_api_url(const std::string& url);
    bool get_connection_status() const { return _connected; }
    void set_tokens(const std::string& p_access_token, const std::string& p_refresh_token, int64_t expiry);
    void clear_tokens();
    const std::string& get_access_token() const { return _access_token; }
    const std::string& get_refresh_token() const { return _refresh_token; }
    int64_t get_token_expiry() const { return _token_expiry; }
    bool is_authenticated() const;
    Task<ApiResult> do_refresh_token();

    // Seconds each exchange may take (tests shorten it).
    void set_request_timeout(double seconds) { _timeout = seconds; }
    double get_request_timeout() const { return _timeout; }

    // Awaitable requests.
    Task<ApiResult> get_async(std::string endpoint, Dict query_params = {}, bool auth_required = true);
    Task<ApiResult> post_async(std::string endpoint, Dict body = {}, bool auth_required = true);
    Task<ApiResult> put_async(std::string endpoint, Dict body = {}, bool auth_required = true);
    Task<ApiResult> patch_async(std::string endpoint, Dict body = {}, bool auth_required = true);
    Task<ApiResult> delete_async(std::string endpoint, bool auth_required = true);

    // Queued requests: the id at once, the outcome through request_completed / request_failed.
    int get_request(const std::string& endpoint, const Dict& query_params = {}, bool auth_required = true);
    int post_request(const std::string& endpoint, const Dict& body = {}, bool auth_required = true);
    int put_request(const std::string& endpoint, const Dict& body = {}, bool auth_required = true);
    int delete_request(const std::string& endpoint, bool auth_required = true);
    size_t pending_request_count() const { return _pending.size(); }
    int in_flight_request_count() const { return _in_flight; }

    // Endpoints.
    Task<ApiResult> check_health();
    Task<ApiResult> register_user(std::string username, std::string email, std::string password);
    Task<ApiResult> login(std::string username, std::string password);
    Task<ApiResult> login_guest(std::string device_id);
    Task<ApiResult> logout();
    Task<ApiResult> get_current_user();
    Task<ApiResult> update_user(Dict data);
    Task<ApiResult> get_mechs();
    Task<ApiResult> get_mech(std::string mech_id);
    Task<ApiResult> create_mech(Dict mech_data);
    Task<ApiResult> update_mech(std::string mech_id, Dict mech_data);
    Task<ApiResult> delete_mech(std::string mech_id);
    Task<ApiResult> get_pilots();
    Task<ApiResult> get_pilot(std::string pilot_id);
    Task<ApiResult> create_pilot(Dict pilot_data);
    Task<ApiResult> update_pilot(std::string pilot_id, Dict pilot_data);
    Task<ApiResult> delete_pilot(std::string pilot_id);

    // The full URL of an endpoint (prefix unless it is a root endpoint, then the encoded query).
    std::string _build_url(const std::string& endpoint, const Dict& query_params = {}) const;
    std::vector<std::string> _build_headers(bool auth_required) const;
    // One expiry check, as the 60-second timer runs it.
    void _check_token_expiry();
    // The "expires_in" of an answer in seconds: DEFAULT_TOKEN_LIFETIME when absent or not a finite
    // number, else clamped to 0..MAX_TOKEN_LIFETIME.
    static int64_t _token_lifetime(const Dict& answer);

  protected:
    void _enter_tree() override;
    void _process(double delta) override;

  private:
    struct QueuedRequest {
        int id = 0;
        Method method = Method::METHOD_GET;
        std::string endpoint;
        Dict body;
        Dict query_params;
        bool auth_required = true;
        Priority priority = Priority::NORMAL;
    };

    void _load_configuration();
    Task<ApiResult> _make_request_async(Method method, std::string endpoint, Dict body, Dict query_params,
                                        bool auth_required);
    ApiResult _parse_response(const std::string& endpoint, int transfer_result, int status,
                              const std::string& body);
    // Tokens of a sign-in answer; a success without an access token is no sign-in.
    ApiResult _take_tokens(ApiResult result);
    int _queue_request(Method method, const std::string& endpoint, const Dict& body, const Dict& query_params,
                       bool auth_required, Priority priority);
    void _process_queue();
    Task<> _execute_queued(QueuedRequest request);
    Task<> _refresh_in_background();
    static bool _is_retryable(const ApiResult& result);

    std::string _base_url = DEFAULT_API_URL;
    std::string _access_token;
    std::string _refresh_token;
    int64_t _token_expiry = 0;
    bool _connected = false;
    // Counts set_tokens and clear_tokens (not refreshes): a flow that awaited the backend sees whether the
    // tokens it started with are still the ones in force.
    uint64_t _token_generation = 0;
    bool _refresh_running = false;
    double _timeout = DEFAULT_TIMEOUT;
    double _since_expiry_check = 0.0;
    std::vector<QueuedRequest> _pending;
    int _in_flight = 0;
    int _request_counter = 0;
    std::map<int, int> _retry_counts;
};

} // namespace vordane
