// The real program started as a child process (the dedicated server), its console collected through a
// pipe; used by the end-to-end test and the load tool. Header-only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vordane::test {

class ServerProcess {
  public:
    ~ServerProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }

    // `keep_output` false sends the program's console to /dev/null (a load run does not read it).
    bool start(const std::string& program, const std::vector<std::string>& args, const std::string& user_dir,
               bool keep_output = true) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (keep_output) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                entry.rfind("VORDANE_USER_DIR=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("VORDANE_USER_DIR=" + user_dir);
        std::vector<std::string> argv_store = {program};
        argv_store.insert(argv_store.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& a : argv_store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        _out = fds[0];
        ::fcntl(_out, F_SETFL, ::fcntl(_out, F_GETFL) | O_NONBLOCK);
        return rc == 0;
    }

    const std::string& output() {
        char buffer[4096];
        while (true) {
            const ssize_t n = ::read(_out, buffer, sizeof buffer);
            if (n <= 0) break;
            _output.append(buffer, static_cast<size_t>(n));
        }
        return _output;
    }

    // The port of "Server ready and listening | port=N", once it is written.
    int port() {
        static const std::regex ready("Server ready and listening \\| port=([0-9]+)");
        std::smatch m;
        const std::string& text = output();
        return std::regex_search(text, m, ready) ? std::stoi(m[1]) : 0;
    }

    // SIGTERM, then the exit status (-1 when the process did not end in time).
    int terminate(double seconds = 10.0) {
        ::kill(_pid, SIGTERM);
        return wait_exit(seconds);
    }
    // The exit status once the process ends by itself (-1 when it does not in time).
    int wait_exit(double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                output();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    pid_t pid() const { return _pid; }

  private:
    pid_t _pid = -1;
    int _out = -1;
    std::string _output;
};

} // namespace vordane::test
