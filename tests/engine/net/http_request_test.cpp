// HttpRequest against a cpp-httplib server on 127.0.0.1: every method with its body and headers,
// statuses that are answers (404), and failures below HTTP (closed port, time-out), cancel.
#include "engine/core/task.hpp"
#include "engine/net/http_request.hpp"
#include "net_test_support.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace vordane {
namespace {

using test::pump_until;

// A port that nothing listens on: bound once by us, then released.
int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one it was, in
    // network byte order.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// The server listens on its own thread while the test thread drives the client by polling.
// Googletest builds a new fixture for each test, so each has its own server and port.
class HttpFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reply repeats what arrived as method|body|X-Test, so one string comparison checks
        // all three: a POST of {"a":1} comes back as POST|{"a":1}|t-POST.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content(req.method + "|" + req.body + "|" + req.get_header_value("X-Test"), "text/plain");
        };
        server.Get("/echo", echo);
        server.Post("/echo", echo);
        server.Put("/echo", echo);
        server.Patch("/echo", echo);
        server.Delete("/echo", echo);
        // The 600 ms pause outlasts the 0.15 s time-out one test sets, and keeps the exchange open
        // long enough for another to cancel it.
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            res.set_content("late", "text/plain");
        });
        // Binding happens here and only the listening on the thread, so the port is known before
        // any test builds a URL.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the server runs would be lost and the join would hang.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: stop() makes listen_after_bind() return, and without that join() would
    // wait forever.
    void TearDown() override {
        server.stop();
        thread.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Expects a request already started and polls it until the completion signal or the deadline;
    // an empty result means nothing completed in time. The handler writes to a local variable, so
    // it is disconnected before returning: a later emission on the same object would otherwise
    // write to a dead one.
    std::optional<HttpResponse> run(HttpRequest& req, double seconds = 3.0) {
        std::optional<HttpResponse> got;
        auto id = req.request_completed.connect([&](const HttpResponse& r) { got = r; });
        pump_until([&] { req.poll(); }, [&] { return got.has_value(); }, seconds);
        req.request_completed.disconnect(id);
        return got;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
};

TEST_F(HttpFixture, EveryMethodCarriesItsBodyAndHeaders) {
    struct Case {
        HttpMethod method;
        std::string body;
    };
    std::vector<Case> cases = {{HttpMethod::METHOD_GET, ""},          {HttpMethod::METHOD_POST, "{\"a\":1}"},
                               {HttpMethod::METHOD_PUT, "{\"b\":2}"}, {HttpMethod::METHOD_PATCH, "{\"c\":3}"},
                               {HttpMethod::METHOD_DELETE, ""},       {HttpMethod::METHOD_POST, ""}};
    // One object serves all six exchanges in turn, so each case also shows that it is free again
    // after the one before.
    HttpRequest req;
    for (const auto& c : cases) {
        std::string name = http_method_name(c.method);
        ASSERT_TRUE(req.request(url("/echo"), {"X-Test: t-" + name, "Content-Type: application/json"},
                                c.method, c.body)
                        .ok);
        EXPECT_TRUE(req.is_busy());
        auto r = run(req);
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->result, HttpResult::SUCCESS) << name;
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, name + "|" + c.body + "|t-" + name);
        // Response headers are kept as whole "Name: value" strings, so the search is for the full
        // text.
        EXPECT_NE(std::find(r->headers.begin(), r->headers.end(), "X-Reply: yes"), r->headers.end()) << name;
        EXPECT_FALSE(req.is_busy());
    }
}

TEST_F(HttpFixture, AMissingPathIsAnAnswerWithItsStatus) {
    HttpRequest req;
    ASSERT_TRUE(req.request(url("/nothing-here")).ok);
    auto r = run(req);
    ASSERT_TRUE(r);
    // SUCCESS says that an HTTP answer arrived, whatever its status; callers have to look at the
    // status separately.
    EXPECT_EQ(r->result, HttpResult::SUCCESS);
    EXPECT_EQ(r->status, 404);
}

TEST_F(HttpFixture, FailuresBelowHttpCarryTheirKindAndNoStatus) {
    HttpRequest refused;
    // The request is accepted even though nobody listens: the failure to connect arrives later
    // through the completion signal, not from request().
    ASSERT_TRUE(refused.request("http://127.0.0.1:" + std::to_string(closed_port()) + "/echo").ok);
    auto r = run(refused);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, HttpResult::CANT_CONNECT);
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());

    HttpRequest slow;
    slow.set_timeout(0.15);
    ASSERT_TRUE(slow.request(url("/slow")).ok);
    r = run(slow);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, HttpResult::TIMEOUT);
    EXPECT_EQ(r->status, 0);

    HttpRequest limited;
    // The echo would be "POST|more than four bytes|", 26 bytes against a limit of 4.
    limited.set_body_size_limit(4);
    ASSERT_TRUE(limited.request(url("/echo"), {}, HttpMethod::METHOD_POST, "more than four bytes").ok);
    r = run(limited);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, HttpResult::BODY_SIZE_LIMIT_EXCEEDED);
}

TEST_F(HttpFixture, OneExchangeAtATimeAndCancelEmitsNothing) {
    HttpRequest req;
    ASSERT_TRUE(req.request(url("/slow")).ok);
    // The second request is turned down and leaves the first one running.
    EXPECT_FALSE(req.request(url("/echo")).ok) << "busy";
    int completed = 0;
    req.request_completed.connect([&](const HttpResponse&) { ++completed; });
    // Ten polls without a pause take far less than the 600 ms of the slow path, so the cancel
    // falls in the middle of the exchange.
    for (int i = 0; i < 10; ++i)
        req.poll();
    req.cancel_request();
    EXPECT_FALSE(req.is_busy());
    // The condition is never true, so this keeps polling for the full 0.05 s to give a stray
    // completion the chance to show up.
    pump_until([&] { req.poll(); }, [] { return false; }, 0.05);
    EXPECT_EQ(completed, 0);
    // The object is reusable after a cancel.
    ASSERT_TRUE(req.request(url("/echo")).ok);
    // The counting handler is still connected and stood at 0, so reaching 1 can only come from the
    // new request.
    pump_until([&] { req.poll(); }, [&] { return completed == 1; });
    EXPECT_EQ(completed, 1);
}

// The way the backend client uses it: a node in the tree, driven by the frames, awaited by a task.
TEST_F(HttpFixture, ANodeInTheTreeIsPolledByTheFramesAndCanBeAwaited) {
    test::TreeHarness h;
    auto* req = h.tree->root()->add_child_as(std::make_unique<HttpRequest>());
    // The coroutine uses its captures through the lambda object, so fetch has to outlive the task;
    // declaring it first ensures that.
    auto fetch = [&]() -> Task<int> {
        req->request(url("/echo"), {}, HttpMethod::METHOD_PATCH, "x");
        HttpResponse r = co_await req->request_completed;
        co_return r.status;
    };
    Task<int> task = fetch();
    EXPECT_FALSE(task.done());
    // Nothing here calls req->poll(): processing frames of the tree is what carries the request to
    // its completion and resumes the task.
    pump_until([&] { h.tree->process_frame(1.0 / 60.0); }, [&] { return task.done(); });
    ASSERT_TRUE(task.done());
    EXPECT_EQ(task.result(), 200);
}

} // namespace
} // namespace vordane
