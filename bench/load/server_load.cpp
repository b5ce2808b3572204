// Load tool for the dedicated server (not a test: it runs for a few minutes and prints figures).
//
//   ./build/vordane_load [--matches N] [--multi-matches N] [--churn-every K] [--seats-per-worker S]
//                        [--program PATH] [--hostile [--silent N]]
//
// 1. One server process (the real program, --headless) on 127.0.0.1. 32 scripted players on the client
//    role of NetworkManager fill its 32 slots, so 16 matches run at once; a 33rd client must be refused.
//    Each finished match frees its two seats, which reconnect and queue again, until N matches have
//    ended. In every K-th match one player is killed mid-match (its transport dropped without a word); its
//    opponent must be told, and both come back as new clients.
//    Reported: request -> result latency as the players see it (p50, p95, p99), the server's CPU share
//    and resident memory at three points (no growth over the run), and streams that were misrouted or
//    reordered (the two players of a match must have been told the same events).
//    The server's CPU is also given per match played: its time on a processor over the run (the
//    scheduler's nanosecond count in /proc/<pid>/task/*/schedstat; else user + system time from
//    /proc/<pid>/stat, in clock ticks of 10 ms) over the matches, idle frames between them included.
// 2. Four server processes on four ports side by side, 32 players each (each pair is given one server's
//    address and port, as the matchmaking backend would): matches per minute against the single process.
//
// --hostile: while the 32 players of 1. play, N silent connections (32 by default) keep connecting and
// connect again at once whenever they are closed or refused, and one more peer registers over and over
// and sends remote calls of a million small integers (1 MiB each), one after the other without a pause;
// they all send from 127.0.0.2, the players from 127.0.0.1.
// The honest matches must still end; reported besides: what the hostile peers achieved, the server's log
// size. The four-server run (2.) is left out.
//
// The players run in W worker processes (8 seats each by default), so that no player waits for the
// others' turn in one busy loop and the latency is the server's and the wire's, not the tool's.
#include "../../tests/server/scripted_player.hpp"
#include "../../tests/server/server_process.hpp"
#include "../../tests/support/hostile_input.hpp"

#include "engine/core/scene_tree.hpp"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace vordane;
using WallClock = std::chrono::steady_clock;

namespace {

struct Options {
    int matches = 320;
    int multi_matches = 640;
    int churn_every = 10;
    int seats_per_worker = 8;
    bool hostile = false;
    int silent = 32;
    std::string program;
};

int free_port() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

struct ProcessSample {
    double cpu_seconds = 0.0;
    long rss_kb = 0;
};

ProcessSample sample(pid_t pid) {
    ProcessSample s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        s.cpu_seconds = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // The scheduler's own count, in nanoseconds, summed over the process's threads: far finer than the
    // ticks above, which stay the answer where it is not kept.
    double scheduled = 0.0;
    bool counted = false;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long on_cpu_ns = 0;
        if (schedstat >> on_cpu_ns) {
            scheduled += static_cast<double>(on_cpu_ns) / 1e9;
            counted = true;
        }
    }
    if (counted) s.cpu_seconds = scheduled;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) s.rss_kb = std::stol(line.substr(6));
    return s;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

uint64_t stream_hash(const std::vector<Value>& events) {
    uint64_t h = 1469598103934665603ULL;
    for (const Value& e : events)
        for (uint8_t b : ValueCodec::encode(e)) {
            h ^= b;
            h *= 1099511628211ULL;
        }
    return h;
}

// --- A worker: a few seats, each a client-role network node and the script that plays it ---

struct Seat {
    int server = 0;
    NetworkManager* network = nullptr;
    std::unique_ptr<test::ScriptedPlayer> player;
    WallClock::time_point since{};
    bool killed = false;
};

// Runs in a child process; reports on `out` one line per fact:
//   "lat <seconds>", "stream <server> <match> <hash>", "killed", "told", "retry", "stall", "ended".
void run_worker(const std::vector<int>& ports, int seats, int first_server, int churn_every, int seat_matches,
                FILE* out) {
    SceneTree tree;
    std::vector<std::unique_ptr<Seat>> all;
    int next_name = 0;
    auto connect = [&](Seat& seat) {
        if (!seat.network) {
            seat.network = tree.root()->add_child_as(std::make_unique<NetworkManager>());
            seat.network->USE_PRODUCTION_SERVER = false;
        }
        seat.player = std::make_unique<test::ScriptedPlayer>(
            *seat.network,
            test::ScriptedPlayer::Options{1, true, [out](double s) { std::fprintf(out, "lat %.9f\n", s); }});
        seat.network->connect_to_server("127.0.0.1", ports[static_cast<size_t>(seat.server)],
                                        "Bot" + std::to_string(::getpid()) + "_" +
                                            std::to_string(next_name++));
        seat.since = WallClock::now();
        seat.killed = false;
    };
    auto restart = [&](Seat& seat) {
        seat.network->disconnect_from_server();
        connect(seat);
    };
    auto pump = [&](double seconds) {
        const auto until = WallClock::now() + std::chrono::duration<double>(seconds);
        while (WallClock::now() < until) {
            for (auto& s : all)
                s->network->poll_network(0);
            tree.iterate();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };
    for (int i = 0; i < seats; ++i) {
        auto seat = std::make_unique<Seat>();
        seat->server = (first_server + i) % static_cast<int>(ports.size());
        all.push_back(std::move(seat));
        connect(*all.back());
        pump(0.05); // players arrive one after the other
    }
    int done = 0;
    while (done < seat_matches) {
        for (auto& s : all)
            s->network->poll_network(0);
        tree.iterate();
        for (auto& s : all) {
            test::ScriptedPlayer& p = *s->player;
            if (p.ended) {
                std::fprintf(out, "stream %d %lld %llu\n", s->server, static_cast<long long>(p.match_id()),
                             static_cast<unsigned long long>(stream_hash(p.events)));
                ++done;
                restart(*s);
            } else if (p.opponent_left) {
                std::fprintf(out, "told\n");
                ++done;
                restart(*s);
            } else if (churn_every > 0 && p.match_id() > 0 && p.match_id() % churn_every == 0 &&
                       p.events.size() > 8 && p.team() == "player" && !s->killed) {
                // Vanish without a word, as a crashed program would; come back as a new client.
                std::fprintf(out, "killed\n");
                s->network->api().get_peer().abandon();
                ++done;
                restart(*s);
            } else if (s->network->connection_state == ConnectionState::DISCONNECTED &&
                       WallClock::now() - s->since > std::chrono::seconds(1)) {
                // Refused (the server still holds a vanished connection of this seat): try again.
                std::fprintf(out, "retry\n");
                restart(*s);
            } else if (!s->network->is_in_match() && WallClock::now() - s->since > std::chrono::seconds(20)) {
                std::fprintf(out, "stall\n");
                restart(*s);
            }
        }
        std::fflush(out);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::fprintf(out, "ended\n");
    std::fflush(out);
}

// --- The hostile peers, in a process of their own: bare ENet hosts, each its own socket ---

struct HostileCounts {
    uint64_t connects = 0, accepted = 0, refused = 0, displaced = 0, closed = 0, registrations = 0,
             big_calls = 0, flooder_connects = 0;
};

// Runs until killed; writes "hostile <counts...>" about every 100 ms on `out`.
void run_hostile(int port, int silent_count, FILE* out) {
    struct Link {
        ENetHost* host = nullptr;
        ENetPeer* peer = nullptr;
        bool connected = false;
        WallClock::time_point since{};
    };
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = static_cast<enet_uint16>(port);
    // From an address of their own, as from another machine (all of 127/8 is the loopback).
    ENetAddress from{};
    enet_address_set_host_ip(&from, "127.0.0.2");
    HostileCounts n;
    auto open = [&](Link& link) {
        if (!link.host) link.host = enet_host_create(&from, 1, 1, 0, 0);
        link.peer = link.host ? enet_host_connect(link.host, &server, 1, 0) : nullptr;
        link.connected = false;
        link.since = WallClock::now();
    };
    std::vector<Link> silent(static_cast<size_t>(silent_count));
    for (Link& link : silent) {
        open(link);
        ++n.connects;
    }
    Link flooder;
    open(flooder);
    ++n.flooder_connects;

    auto framed = [](const Bytes& call) {
        Bytes out(call.size() + 1, MultiplayerPeer::FRAME_PAYLOAD);
        std::copy(call.begin(), call.end(), out.begin() + 1);
        return out;
    };
    const Bytes registration = framed(MultiplayerApi::encode_call(rpc::SERVER_REGISTER_PLAYER, {"Flood"}));
    const Bytes big = framed(test::call_with_integer_list_bytes(
        rpc::SERVER_REQUEST_DEPLOY_MECH, {int64_t{1}, Dict{}}, 1'000'000, {int64_t{0}}));
    auto send = [](Link& link, const Bytes& bytes) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(link.peer, 0, packet) != 0) enet_packet_destroy(packet);
    };
    // Returns false once the link is closed (any reason); `disconnect_data` tells which.
    auto service = [](Link& link, uint32_t& disconnect_data) {
        ENetEvent event;
        while (enet_host_service(link.host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) link.connected = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnect_data = event.data;
                return false;
            }
        }
        return true;
    };
    auto last_report = WallClock::now();
    while (true) {
        for (Link& link : silent) {
            uint32_t why = 0;
            const bool was_connected = link.connected;
            if (service(link, why)) {
                if (!was_connected && link.connected) ++n.accepted;
                if (link.connected || WallClock::now() - link.since < std::chrono::seconds(5)) continue;
                enet_peer_reset(link.peer); // no answer at all: knock again
            } else if (why == MultiplayerPeer::REFUSED_SERVER_FULL) {
                ++n.refused;
            } else if (why == MultiplayerPeer::REFUSED_DISPLACED) {
                ++n.displaced;
            } else {
                ++n.closed;
            }
            open(link);
            ++n.connects;
        }
        uint32_t why = 0;
        if (!service(flooder, why)) {
            open(flooder);
            ++n.flooder_connects;
        } else if (flooder.connected && enet_list_empty(&flooder.peer->outgoingCommands) &&
                   enet_list_empty(&flooder.peer->sentReliableCommands)) {
            // One batch in flight at a time: as fast as the link takes it.
            for (int i = 0; i < 16; ++i)
                send(flooder, registration);
            send(flooder, big);
            n.registrations += 16;
            ++n.big_calls;
            enet_host_flush(flooder.host);
        }
        if (WallClock::now() - last_report > std::chrono::milliseconds(100)) {
            std::fprintf(
                out, "hostile %llu %llu %llu %llu %llu %llu %llu %llu\n",
                static_cast<unsigned long long>(n.connects), static_cast<unsigned long long>(n.accepted),
                static_cast<unsigned long long>(n.refused), static_cast<unsigned long long>(n.displaced),
                static_cast<unsigned long long>(n.closed), static_cast<unsigned long long>(n.registrations),
                static_cast<unsigned long long>(n.big_calls),
                static_cast<unsigned long long>(n.flooder_connects));
            std::fflush(out);
            last_report = WallClock::now();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

struct Report {
    HostileCounts hostile;
    std::vector<double> latencies;
    std::map<std::pair<int, long long>, std::vector<unsigned long long>> streams;
    int killed = 0, told = 0, stalls = 0, retries = 0;

    int matches() const {
        int n = 0;
        for (const auto& [key, hashes] : streams)
            if (hashes.size() == 2) ++n;
        return n;
    }
    int mismatched() const {
        int n = 0;
        for (const auto& [key, hashes] : streams)
            if (hashes.size() == 2 && hashes[0] != hashes[1]) ++n;
        return n;
    }
    void read_line(const std::string& line) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "lat") {
            double s = 0;
            in >> s;
            latencies.push_back(s);
        } else if (kind == "stream") {
            int server = 0;
            long long match = 0;
            unsigned long long hash = 0;
            in >> server >> match >> hash;
            streams[{server, match}].push_back(hash);
        } else if (kind == "killed") {
            ++killed;
        } else if (kind == "told") {
            ++told;
        } else if (kind == "stall") {
            ++stalls;
        } else if (kind == "retry") {
            ++retries;
        } else if (kind == "hostile") {
            HostileCounts& h = hostile;
            in >> h.connects >> h.accepted >> h.refused >> h.displaced >> h.closed >> h.registrations >>
                h.big_calls >> h.flooder_connects;
        }
    }
};

struct Worker {
    pid_t pid = -1;
    FILE* in = nullptr;
    std::string pending;
    bool ended = false;
    bool endless = false; // runs until the others have ended
};

std::vector<Worker> start_workers(const std::vector<int>& ports, int workers, int seats, int churn_every,
                                  int seat_matches_each) {
    std::vector<Worker> out;
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            FILE* f = ::fdopen(fds[1], "w");
            run_worker(ports, seats, w * seats, churn_every, seat_matches_each, f);
            std::fclose(f);
            std::_Exit(0);
        }
        ::close(fds[1]);
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        Worker worker;
        worker.pid = pid;
        worker.in = ::fdopen(fds[0], "r");
        out.push_back(worker);
    }
    return out;
}

Worker start_hostile(int port, int silent) {
    Worker worker;
    int fds[2];
    if (::pipe(fds) != 0) return worker;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        FILE* f = ::fdopen(fds[1], "w");
        run_hostile(port, silent, f);
        std::_Exit(0);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    worker.pid = pid;
    worker.in = ::fdopen(fds[0], "r");
    worker.endless = true;
    return worker;
}

// Reads the workers' lines until every worker has ended (or the deadline passes); `tick` runs between.
void collect(std::vector<Worker>& workers, Report& report, double max_seconds,
             const std::function<void()>& tick) {
    const auto deadline = WallClock::now() + std::chrono::duration<double>(max_seconds);
    char buffer[4096];
    while (WallClock::now() < deadline && std::any_of(workers.begin(), workers.end(), [](const Worker& w) {
               return !w.ended && !w.endless;
           })) {
        for (Worker& w : workers) {
            while (true) {
                const ssize_t n = ::read(::fileno(w.in), buffer, sizeof buffer);
                if (n <= 0) break;
                w.pending.append(buffer, static_cast<size_t>(n));
            }
            size_t at;
            while ((at = w.pending.find('\n')) != std::string::npos) {
                const std::string line = w.pending.substr(0, at);
                w.pending.erase(0, at + 1);
                if (line == "ended")
                    w.ended = true;
                else
                    report.read_line(line);
            }
        }
        if (tick) tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (Worker& w : workers) {
        ::kill(w.pid, SIGKILL);
        ::waitpid(w.pid, nullptr, 0);
        std::fclose(w.in);
    }
}

struct Servers {
    std::vector<std::unique_ptr<test::ServerProcess>> processes;
    std::vector<int> ports;
    std::filesystem::path dir;

    bool start(const std::string& program, int count) {
        dir = std::filesystem::temp_directory_path() / ("vordane_load_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (int i = 0; i < count; ++i) {
            const int port = free_port();
            auto process = std::make_unique<test::ServerProcess>();
            const auto user = dir / std::to_string(i);
            std::filesystem::create_directories(user);
            if (!process->start(program, {"--headless", "--port", std::to_string(port)}, user.string(),
                                false))
                return false;
            processes.push_back(std::move(process));
            ports.push_back(port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }
    ~Servers() {
        for (auto& p : processes)
            p->terminate();
        std::filesystem::remove_all(dir);
    }
};

// Whether a client beyond the server's 32 slots is refused: 32 bare peers take the slots, a 33rd knocks.
bool extra_client_refused(int port) {
    std::vector<std::unique_ptr<MultiplayerApi>> peers;
    auto pump = [&](const std::function<bool()>& done, double seconds) {
        const auto deadline = WallClock::now() + std::chrono::duration<double>(seconds);
        while (!done() && WallClock::now() < deadline) {
            for (auto& p : peers)
                p->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    auto connected = [](const MultiplayerApi& p) {
        return p.get_peer().get_connection_status() == MultiplayerPeer::Status::CONNECTED;
    };
    for (int i = 0; i < NetworkManager::MAX_CLIENTS + 1; ++i) {
        peers.push_back(std::make_unique<MultiplayerApi>());
        peers.back()->get_peer().set_timeout(NetworkManager::PEER_TIMEOUT);
        peers.back()->get_peer().create_client("127.0.0.1", port);
        if (i < NetworkManager::MAX_CLIENTS) pump([&] { return connected(*peers.back()); }, 3.0);
    }
    const bool all_in =
        std::all_of(peers.begin(), peers.end() - 1, [&](const auto& p) { return connected(*p); });
    bool failed = false;
    peers.back()->get_peer().connection_failed.connect([&] { failed = true; });
    pump([&] { return failed || connected(*peers.back()); }, 8.0);
    const bool refused = all_in && failed && !connected(*peers.back());
    for (auto& p : peers)
        p->get_peer().close(50);
    return refused;
}

// Bytes of the log files under a server's user folder (the current one and the rotated ones).
double log_bytes(const std::filesystem::path& dir) {
    uintmax_t total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error))
        if (entry.is_regular_file() && entry.path().string().find(".log") != std::string::npos)
            total += entry.file_size();
    return static_cast<double>(total);
}

void print_latency(const Report& r) {
    std::printf("  request -> result, %zu requests  p50 %.3f ms, p95 %.3f ms, p99 %.3f ms\n",
                r.latencies.size(), 1e3 * percentile(r.latencies, 0.50), 1e3 * percentile(r.latencies, 0.95),
                1e3 * percentile(r.latencies, 0.99));
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    options.program = (std::filesystem::path(argv[0]).parent_path() / "vordane").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hostile") {
            options.hostile = true;
            continue;
        }
        if (i + 1 >= argc) break;
        ++i;
        if (a == "--matches")
            options.matches = std::atoi(argv[i]);
        else if (a == "--multi-matches")
            options.multi_matches = std::atoi(argv[i]);
        else if (a == "--churn-every")
            options.churn_every = std::atoi(argv[i]);
        else if (a == "--seats-per-worker")
            options.seats_per_worker = std::max(1, std::atoi(argv[i]));
        else if (a == "--program")
            options.program = argv[i];
        else if (a == "--silent")
            options.silent = std::max(0, std::atoi(argv[i]));
    }
    const int workers = 32 / options.seats_per_worker;

    // 1. One server, 32 players, 16 matches at a time.
    {
        Servers servers;
        if (!servers.start(options.program, 1)) {
            std::fprintf(stderr, "cannot start %s\n", options.program.c_str());
            return 1;
        }
        const pid_t pid = servers.processes[0]->pid();
        const bool refused = extra_client_refused(servers.ports[0]);
        std::this_thread::sleep_for(std::chrono::seconds(4)); // the server notices the 32 leave
        // Each match ends two seat-matches; the workers share the total.
        auto team = start_workers(servers.ports, workers, options.seats_per_worker, options.churn_every,
                                  2 * options.matches / workers);
        if (options.hostile) team.push_back(start_hostile(servers.ports[0], options.silent));
        Report report;
        const ProcessSample start = sample(pid);
        const auto t0 = WallClock::now();
        ProcessSample middle;
        bool sampled = false;
        collect(team, report, 1800.0, [&] {
            if (!sampled && report.matches() >= options.matches / 3) {
                middle = sample(pid);
                sampled = true;
            }
        });
        const ProcessSample end = sample(pid);
        const double wall = std::chrono::duration<double>(WallClock::now() - t0).count();
        std::printf("one server process, 32 players, 16 matches at a time%s\n",
                    options.hostile ? ", with hostile peers" : "");
        std::printf("  matches played to their end      %d in %.0f s (%.0f per minute)\n", report.matches(),
                    wall, 60.0 * report.matches() / wall);
        std::printf("  33rd client refused              %s\n", refused ? "yes" : "NO");
        std::printf("  churn: players killed mid-match  %d, opponents told %d\n", report.killed, report.told);
        std::printf("  misrouted or reordered streams   %d\n", report.mismatched());
        std::printf(
            "  connections refused, retried     %d (a killed seat back before its old one timed out)\n",
            report.retries);
        std::printf("  seats restarted after a stall    %d\n", report.stalls);
        print_latency(report);
        const double cpu = end.cpu_seconds - start.cpu_seconds;
        std::printf("  server CPU                       %.1f %% of one core, %.2f ms per match\n",
                    100.0 * cpu / wall, 1e3 * cpu / std::max(1, report.matches()));
        std::printf("  server CPU time                  %.2f s over %d matches\n", cpu, report.matches());
        std::printf(
            "  server resident memory           %ld kB at start, %ld kB after a third, %ld kB at the end\n",
            start.rss_kb, middle.rss_kb, end.rss_kb);
        std::printf("  server log files                 %.1f kB\n", log_bytes(servers.dir) / 1024.0);
        if (options.hostile) {
            const HostileCounts& h = report.hostile;
            std::printf(
                "  silent connections (%d)          %llu attempts: %llu got in, %llu refused, %llu gave "
                "way to a newer one, %llu closed otherwise\n",
                options.silent, static_cast<unsigned long long>(h.connects),
                static_cast<unsigned long long>(h.accepted), static_cast<unsigned long long>(h.refused),
                static_cast<unsigned long long>(h.displaced), static_cast<unsigned long long>(h.closed));
            std::printf(
                "  flooding peer                    %llu registrations, %llu calls of a million integers "
                "(%.0f MiB), %llu connections\n",
                static_cast<unsigned long long>(h.registrations),
                static_cast<unsigned long long>(h.big_calls), static_cast<double>(h.big_calls),
                static_cast<unsigned long long>(h.flooder_connects));
        }
        std::fflush(stdout);
    }
    if (options.hostile) return 0;

    // 2. Four servers on four ports, 32 players each.
    {
        Servers servers;
        if (!servers.start(options.program, 4)) return 1;
        std::vector<ProcessSample> before;
        for (auto& p : servers.processes)
            before.push_back(sample(p->pid()));
        auto team = start_workers(servers.ports, 4 * workers, options.seats_per_worker, 0,
                                  2 * options.multi_matches / (4 * workers));
        Report report;
        const auto t0 = WallClock::now();
        collect(team, report, 1800.0, {});
        const double wall = std::chrono::duration<double>(WallClock::now() - t0).count();
        std::printf("four server processes on four ports, 32 players each\n");
        std::printf("  matches played to their end      %d in %.0f s (%.0f per minute)\n", report.matches(),
                    wall, 60.0 * report.matches() / wall);
        std::printf("  misrouted or reordered streams   %d\n", report.mismatched());
        print_latency(report);
        double cpu = 0.0;
        for (size_t i = 0; i < servers.processes.size(); ++i) {
            const ProcessSample after = sample(servers.processes[i]->pid());
            cpu += after.cpu_seconds - before[i].cpu_seconds;
            std::printf("  server %zu: CPU %.1f %% of one core, %ld kB resident\n", i + 1,
                        100.0 * (after.cpu_seconds - before[i].cpu_seconds) / wall, after.rss_kb);
        }
        std::printf("  server CPU per match, all four   %.2f ms (%.2f s over %d matches)\n",
                    report.matches() > 0 ? 1e3 * cpu / report.matches() : 0.0, cpu, report.matches());
    }
    return 0;
}
