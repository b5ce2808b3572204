/*
 * Runs the Program class in-process, from command line to closed log. A test usually hands its
 * arguments to init_host, builds a Program whose sleep does nothing, adds a layer if it wants to
 * watch from inside, and then calls run() or goes through start_up, step and shut_down by hand.
 * Results come back as the exit code, the frame count, what the layer recorded and the lines of
 * the log file. The stop flag, the Host's quit request and arguments, and the service
 * registrations are reached through statics and outlive a Program, so they have to be put back
 * between tests.
 */
#include "foundation/program.hpp"

#include "engine/core/engine_log.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"
#include "log_fixture.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace vordane {
namespace {

using test::contains;

class ProgramTest : public test::LogFixture {
  protected:
    void SetUp() override {
        LogFixture::SetUp();
        Program::clear_stop_request();
        Host::get().clear_quit_request();
    }
    // The arguments are emptied as well, so that "--frames 3" from one test cannot shorten a run
    // in the next. The base fixture goes last, mirroring SetUp, where it goes first.
    void TearDown() override {
        Program::clear_stop_request();
        Host::get().clear_quit_request();
        Host::get().set_args({});
        LogFixture::TearDown();
    }

    // The empty sleep callback lets frames follow one another without waiting for the clock;
    // options not set here keep their defaults.
    static ProgramOptions options(const std::string& first_scene) {
        ProgramOptions o;
        o.first_scene = first_scene;
        o.sleep = [](std::chrono::nanoseconds) {};
        return o;
    }

    // Gives an empty list unless "logs" holds exactly one file, so a run that wrote no log, or
    // more than one, fails the caller's content checks instead of being judged by an arbitrary
    // file.
    static std::vector<std::string> only_log_file() {
        auto names = UserDir::list("logs");
        if (names.size() != 1) return {};
        return test::split_lines(*UserDir::read_text("logs/" + names[0]));
    }
};

// Counts frames and can stop the loop from inside one.
class CountingLayer : public ProgramLayer {
  public:
    int begins = 0, ends = 0;
    // Compared with the count after it has been raised, so 2 asks for the stop at the end of the
    // second frame. The default of -1 never matches a count that starts at 0 and grows.
    int stop_at = -1;
    std::vector<std::string> scenes;
    void on_frame_begin(SceneTree&) override { ++begins; }
    void on_frame_end(SceneTree& tree) override {
        ++ends;
        // Adds one entry per frame, an empty string when there is no current scene, so the list's
        // length also gives the number of frames.
        scenes.push_back(tree.current_scene() ? tree.current_scene()->get_name() : "");
        if (ends == stop_at) Program::request_stop();
    }
};

// The scene name is deliberately unregistered: run() then returns 0 after start-up with no frame
// run, and the tree is already gone when it returns.
TEST_F(ProgramTest, HeadlessRunWithoutScenesSaysSoAndEndsAfterStartUp) {
    Program::init_host({"--headless"});
    EXPECT_TRUE(Host::get().is_headless());
    OutputCapture out;
    Program program(options("scenes/not_there"));
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.frames_run(), 0u);
    EXPECT_EQ(program.tree(), nullptr);
    auto lines = only_log_file();
    EXPECT_TRUE(
        contains(lines, "|INFO|SYSTEM|No scene is available yet (scenes/not_there is not registered)"));
    EXPECT_TRUE(contains(lines, "|Logger cerrando - Sesión duró"));
    EXPECT_TRUE(contains(lines, "Modo: Servidor"));
}

// A save killed mid-write leaves "<file>.tmp-<pid>"; the next start removes it and says so.
TEST_F(ProgramTest, StartRemovesTemporariesLeftByAKilledWriter) {
    ASSERT_TRUE(UserDir::write_atomic("user://saves/slot1.json.tmp-999999999", "half a save"));
    // The finished save sits beside the leftover to show that the cleanup takes the temporary
    // alone: the listing must hold exactly this file, and the logged count must be 1.
    ASSERT_TRUE(UserDir::write_atomic("user://saves/slot1.json", "the save"));
    Program::init_host({"--headless"});
    OutputCapture out;
    Program program(options("scenes/not_there"));
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(UserDir::list("user://saves"), std::vector<std::string>{"slot1.json"});
    EXPECT_TRUE(contains(only_log_file(), "|INFO|SYSTEM|Stale temporary files removed|{\"count\":1}"));
}

// Speaks through the engine's log sink once the services run, then says the same through the logger.
class EngineLinesLayer : public ProgramLayer {
  public:
    // Sends each message by both routes with the same category, text and context, so that the test
    // can compare the results pairwise. The sink's answer is kept because it tells whether the
    // logger took the line.
    void on_services_ready(SceneTree&) override {
        const Dict context{{"sender", 3}, {"call", "ping"}};
        taken = EngineLog::warning("Network", "Remote call dropped", context);
        log_warning("Network", "Remote call dropped", context);
        EngineLog::error("System", "No window could be created");
        log_error("System", "No window could be created");
    }
    bool taken = false;
};

TEST_F(ProgramTest, EngineLinesReachConsoleAndFileLikeTheLoggersOwn) {
    Program::init_host({"--headless"});
    OutputCapture out;
    Program program(options("scenes/not_there"));
    auto layer = std::make_unique<EngineLinesLayer>();
    // The program takes ownership in add_layer, so the plain pointer is fetched before the move.
    // It stays usable after run() because the program is still in scope.
    EngineLinesLayer* engine = layer.get();
    program.add_layer(std::move(layer));
    EXPECT_EQ(program.run(), 0);
    EXPECT_TRUE(engine->taken);
    ASSERT_EQ(out.warnings.size(), 2u);
    EXPECT_EQ(out.warnings[0], out.warnings[1]);
    // The context has two forms: the console prints it as "sender=3, call=ping", while the file
    // holds JSON with "call" before "sender". The category "Network" appears in capitals in both.
    EXPECT_NE(out.warnings[0].find("[NETWORK] Remote call dropped | sender=3, call=ping"), std::string::npos);
    ASSERT_EQ(out.errors.size(), 2u);
    EXPECT_EQ(out.errors[0], out.errors[1]);
    std::vector<std::string> dropped, no_window;
    for (const std::string& line : only_log_file()) {
        if (line.find("|WARNING|NETWORK|Remote call dropped|") != std::string::npos) dropped.push_back(line);
        if (line.find("|ERROR|SYSTEM|No window could be created|") != std::string::npos)
            no_window.push_back(line);
    }
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0], dropped[1]);
    EXPECT_NE(dropped[0].find(R"({"call":"ping","sender":3})"), std::string::npos);
    ASSERT_EQ(no_window.size(), 2u);
    EXPECT_EQ(no_window[0], no_window[1]);
    // Once the logger has closed, engine lines are not taken and their callers fall back.
    EXPECT_FALSE(EngineLog::warning("Network", "after the run"));
}

TEST_F(ProgramTest, ServerFlagMakesTheRunAServer) {
    Program::init_host({"--server"});
    EXPECT_TRUE(Host::get().has_feature("dedicated_server"));
}

TEST_F(ProgramTest, FramesOptionRunsThatManyFramesOfTheFirstScene) {
    SceneRegistry::register_scene("tests/program_scene", [] { return std::make_unique<Node>("FirstScene"); });
    Program::init_host({"--headless", "--frames", "3"});
    Program program(options("tests/program_scene"));
    auto layer = std::make_unique<CountingLayer>();
    CountingLayer* counter = layer.get();
    program.add_layer(std::move(layer));
    OutputCapture quiet;
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.frames_run(), 3u);
    EXPECT_EQ(counter->begins, 3);
    EXPECT_EQ(counter->scenes, (std::vector<std::string>{"FirstScene", "FirstScene", "FirstScene"}));
}

TEST_F(ProgramTest, StopRequestEndsTheLoopAndTheLogStillCloses) {
    SceneRegistry::register_scene("tests/program_scene", [] { return std::make_unique<Node>("FirstScene"); });
    Program::init_host({"--headless"});
    Program program(options("tests/program_scene"));
    auto layer = std::make_unique<CountingLayer>();
    layer->stop_at = 2;
    CountingLayer* counter = layer.get();
    program.add_layer(std::move(layer));
    OutputCapture quiet;
    program.start_up();
    // With stop_at 2, the second step still returns true and its line is logged; the third returns
    // false without running a frame. That gives two frame ends and two logged lines. The limit of
    // 5 keeps the test finite if the stop request is ignored.
    for (int i = 0; i < 5 && program.step(); ++i) {
        Log::instance()->info("Test", "frame");
    }
    EXPECT_EQ(counter->ends, 2);
    EXPECT_EQ(program.shut_down(), 0);
    auto lines = only_log_file();
    int frames_logged = 0;
    for (const auto& l : lines)
        frames_logged += l.find("|frame|") != std::string::npos;
    EXPECT_EQ(frames_logged, 2); // nothing buffered was lost
    EXPECT_TRUE(contains(lines, "|Logger cerrando - Sesión duró"));
}

// These are real signals raised in the test process, so the handlers must be installed first: the
// default action would end the process. Clearing the flag in each round stops SIGTERM from passing
// on the flag SIGINT left behind.
TEST_F(ProgramTest, TerminationSignalsOnlyRaiseTheStopFlag) {
    Program::install_signal_handlers();
    for (int sig : {SIGINT, SIGTERM}) {
        Program::clear_stop_request();
        std::raise(sig);
        EXPECT_TRUE(Program::stop_requested()) << sig;
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

TEST_F(ProgramTest, QuitRequestCarriesTheExitCode) {
    SceneRegistry::register_scene("tests/quitting_scene", [] { return std::make_unique<Node>("Quitter"); });
    Program::init_host({"--headless"});
    Program program(options("tests/quitting_scene"));
    OutputCapture quiet;
    program.start_up();
    EXPECT_TRUE(program.step());
    Host::get().request_quit(3);
    // The request makes the next step return false, and its code 3 comes out of shut_down instead
    // of the usual 0.
    EXPECT_FALSE(program.step());
    EXPECT_EQ(program.shut_down(), 3);
}

TEST_F(ProgramTest, ServicesStartInTheFixedOrderAndMissingOnesAreSkipped) {
    const auto& order = Program::service_order();
    ASSERT_EQ(order.size(), 9u);
    EXPECT_EQ(order.front(), "Log");
    EXPECT_EQ(order.back(), "SelectedLoadoutManager");

    std::vector<std::string> seen_at_creation;
    // Registered ahead of DatabaseManager although it starts after it, so the order seen cannot
    // come from registration. The factory notes which services the current tree already offers at
    // the moment it is called.
    Program::register_service("AuthManager", [&] {
        SceneTree* tree = SceneTree::current();
        for (const char* name : {"Log", "DatabaseManager"})
            if (tree && tree->get_service(name)) seen_at_creation.push_back(name);
        return std::make_unique<Node>("whatever");
    });
    Program::register_service("DatabaseManager", [] { return std::make_unique<Node>(); });
    Program::init_host({"--headless"});
    OutputCapture quiet;
    {
        Program program(options("scenes/not_there"));
        program.start_up();
        SceneTree* tree = program.tree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(seen_at_creation, (std::vector<std::string>{"Log", "DatabaseManager"}));
        std::vector<std::string> children;
        for (Node* n : tree->root()->get_children())
            children.push_back(n->get_name());
        // The nodes were created as "whatever" and without a name, yet they appear under their
        // service names. Names in the order without a registered factory, such as PlayerData,
        // leave no child.
        EXPECT_EQ(children, (std::vector<std::string>{"Log", "DatabaseManager", "AuthManager"}));
        EXPECT_EQ(tree->get_service("PlayerData"), nullptr);
    }
    // Registrations outlive the Program, and the AuthManager factory refers to a local vector of
    // this test, so both are withdrawn before the function returns.
    Program::register_service("AuthManager", nullptr);
    Program::register_service("DatabaseManager", nullptr);
}

} // namespace
} // namespace vordane
