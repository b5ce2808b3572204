// Shared set-up of the account tests: a scene tree on a manual clock with the backend client as a service,
// pointed at a fake backend, and bounded pumping that lets real HTTP progress while tree time advances in
// frames. Also a credential store in memory, and writes made to fail.
#pragma once

#include "account/credential_store.hpp"
#include "account/database_manager.hpp"
#include "engine/core/host.hpp"
#include "engine/core/task.hpp"
#include "engine/core/user_dir.hpp"
#include "fake_backend.hpp"
#include "support/test_env.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace vordane::test {

class MemoryCredentialStore : public CredentialStore {
  public:
    std::optional<std::vector<uint8_t>> get_key(const std::string& name) override {
        auto it = keys.find(name);
        if (it == keys.end()) return std::nullopt;
        return it->second;
    }
    bool store_key(const std::string& name, const std::vector<uint8_t>& key) override {
        if (refuse) return false;
        keys[name] = key;
        return true;
    }
    std::map<std::string, std::vector<uint8_t>> keys;
    bool refuse = false;
};

// Makes every write of `path` fail while it lives, as a full disk would: a folder stands where the
// writer's temporary file goes (root may write anywhere, so permissions would not do).
class BlockedWrites {
  public:
    explicit BlockedWrites(const std::string& path)
        : _tmp(UserDir::resolve(path) + ".tmp-" + std::to_string(::getpid())) {
        std::filesystem::create_directories(_tmp);
    }
    ~BlockedWrites() { lift(); }
    BlockedWrites(const BlockedWrites&) = delete;
    BlockedWrites& operator=(const BlockedWrites&) = delete;
    void lift() { std::filesystem::remove_all(_tmp); }

  private:
    std::string _tmp;
};

// Frames of `step` tree-seconds (0: frames that let no tree time pass), each followed by a short real
// pause, until `done` or `real_seconds` pass.
inline bool pump_tree(TreeHarness& h, const std::function<bool()>& done, double real_seconds = 5.0,
                      double step = 1.0 / 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(real_seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (step > 0.0)
            h.advance(step, step);
        else
            h.tree->process_frame(0.0);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

template <class T> std::optional<T> run_task(TreeHarness& h, Task<T>& task, double real_seconds = 5.0) {
    if (!pump_tree(
            h, [&] { return task.done(); }, real_seconds))
        return std::nullopt;
    return task.result();
}
// A task without a value: whether it finished in time.
inline bool run_task(TreeHarness& h, Task<>& task, double real_seconds = 5.0) {
    return pump_tree(
        h, [&] { return task.done(); }, real_seconds);
}

class BackendFixture {
  public:
    explicit BackendFixture(bool add_client = true) {
        Host::get().set_env_override(DatabaseManager::API_URL_ENV, backend.url());
        if (add_client)
            db = static_cast<DatabaseManager*>(h.tree->add_service(std::make_unique<DatabaseManager>()));
    }
    ~BackendFixture() { Host::get().reset_overrides(); }

    template <class T> std::optional<T> run(Task<T> task, double real_seconds = 5.0) {
        return run_task(h, task, real_seconds);
    }
    bool run(Task<> task, double real_seconds = 5.0) { return run_task(h, task, real_seconds); }
    bool pump_until(const std::function<bool()>& done, double real_seconds = 5.0, double step = 1.0 / 60.0) {
        return pump_tree(h, done, real_seconds, step);
    }

    FakeBackend backend;
    TreeHarness h;
    DatabaseManager* db = nullptr;
};

} // namespace vordane::test
