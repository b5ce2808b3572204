// A stand-in for the game's backend in tests: a cpp-httplib server on 127.0.0.1 (a port the system picks)
// that records every request (method, raw target with its query, headers, body) and answers from a script
// per method and path: status, body, a delay, a dropped connection, or a hold until the test releases it.
// Paths without a script answer 404. The client under test reaches it through the real libcurl layer.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vordane::test {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string target; // path and query as sent
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::string header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
        return "";
    }
    bool has_header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (strcasecmp(key.c_str(), name.c_str()) == 0) return true;
        return false;
    }
};

struct ScriptedAnswer {
    int status = 200;
    std::string body = "{}";
    int delay_ms = 0;
    bool drop = false; // headers promise a body that never comes: the connection closes mid-answer
    bool hold = false; // waits until release_held() (at most 5 s)
};

class FakeBackend {
  public:
    FakeBackend() {
        server.new_task_queue = [] { return new httplib::ThreadPool(12); };
        // Catch-all routes (not the pre-routing hook, which runs before the body has been read).
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            ScriptedAnswer answer = record_and_pick(req);
            if (answer.hold) {
                std::unique_lock<std::mutex> lock(_mutex);
                ++_held_now;
                _cv.notify_all();
                _cv.wait_for(lock, std::chrono::seconds(5), [this] { return _released > 0 || _stopping; });
                if (_released > 0) --_released;
                --_held_now;
            }
            if (answer.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delay_ms));
            if (answer.drop) {
                res.status = 200;
                res.set_content_provider(4096, "application/json",
                                         [](size_t, size_t, httplib::DataSink&) { return false; });
                return;
            }
            res.status = answer.status;
            res.set_content(answer.body, "application/json");
        };
        server.Get(".*", handler);
        server.Post(".*", handler);
        server.Put(".*", handler);
        server.Patch(".*", handler);
        server.Delete(".*", handler);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the server runs would be lost and the join would hang.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeBackend() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _cv.notify_all();
        server.stop();
        thread.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

    // Answers for METHOD path, used in turn; the last one repeats.
    void script(const std::string& method, const std::string& path, std::vector<ScriptedAnswer> answers) {
        std::lock_guard<std::mutex> lock(_mutex);
        _scripts[method + " " + path] = std::deque<ScriptedAnswer>(answers.begin(), answers.end());
    }
    void script(const std::string& method, const std::string& path, int status, const std::string& body) {
        script(method, path, {ScriptedAnswer{status, body}});
    }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }
    size_t count(const std::string& method, const std::string& path) const {
        std::lock_guard<std::mutex> lock(_mutex);
        size_t n = 0;
        for (const auto& r : _requests)
            if (r.method == method && r.path == path) ++n;
        return n;
    }
    int held_now() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _held_now;
    }
    void release_held(int how_many = 1) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _released += how_many;
        }
        _cv.notify_all();
    }

    // A port nothing listens on: bound by us, then released.
    static int closed_port() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;

  private:
    ScriptedAnswer record_and_pick(const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(_mutex);
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        for (const auto& [k, v] : req.headers)
            r.headers.emplace(k, v);
        r.body = req.body;
        _requests.push_back(std::move(r));
        auto it = _scripts.find(req.method + " " + req.path);
        if (it == _scripts.end() || it->second.empty()) return ScriptedAnswer{404, ""};
        ScriptedAnswer a = it->second.front();
        if (it->second.size() > 1) it->second.pop_front();
        return a;
    }

    mutable std::mutex _mutex;
    std::condition_variable _cv;
    std::map<std::string, std::deque<ScriptedAnswer>> _scripts;
    std::vector<RecordedRequest> _requests;
    int _held_now = 0;
    int _released = 0;
    bool _stopping = false;
};

} // namespace vordane::test
