# Tests of the optional layers. The media tests open an offscreen GL window (SDL_VIDEODRIVER=offscreen,
# set for every test); GL keeps the system GL driver loaded until the leak check.
vordane_test(test_engine_media engine/media LIBS vordane_media GL)
vordane_test(test_battlefield_gl battlefield_gl LIBS vordane_battlefield vordane_media GL)
vordane_test(test_units_gl units_gl LIBS vordane_hud vordane_media GL)
# The engine's layers inside the program's lifecycle, as main.cpp puts them together.
vordane_test(test_app app LIBS vordane_media vordane_foundation GL)
# Network tests: real ENet peers and a cpp-httplib server, on 127.0.0.1 only. Debian's cpp-httplib is a
# compiled library whose flags change class layouts: link it, never a header-only copy.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
vordane_test(test_engine_net engine/net LIBS vordane_net PkgConfig::HTTPLIB TIMEOUT 60)
