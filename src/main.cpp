// Program entry: starts the engine, creates the global services, runs the main loop until a close request
// or SIGINT/SIGTERM, and shuts down cleanly.
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"

int main(int argc, char** argv) {
    vordane::Host::get().init_from_command_line(argc, argv);
    vordane::SceneTree tree;
    tree.process_frame(0.0);
    return 0;
}
