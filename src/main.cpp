// Program entry: hands the command line to the host, then runs the program's lifecycle (services, first
// scene, main loop until a quit request or SIGINT/SIGTERM, clean teardown).
#include "foundation/program.hpp"

int main(int argc, char** argv) {
    vordane::Program::init_host(argc, argv);
    vordane::Program::install_signal_handlers();
    vordane::Program program;
    return program.run();
}
