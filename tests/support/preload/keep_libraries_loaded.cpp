// Preloaded into the GL tests (LD_PRELOAD): dlclose keeps every library loaded. The system GL driver is
// unloaded at exit before LeakSanitizer looks, and its allocations then show as leaks from an unknown
// module that no suppression can name; kept loaded, they stay reachable through the driver's own globals
// and the leak check stays meaningful for our code. Built without sanitizers, since it also loads into
// any program a test starts.
extern "C" int dlclose(void*) {
    return 0;
}
