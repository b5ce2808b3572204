# Tests of the optional layers. The media tests open an offscreen GL window (SDL_VIDEODRIVER=offscreen,
# set for every test); GL keeps the system GL driver loaded until the leak check.
vordane_test(test_engine_media engine/media LIBS vordane_media GL)
vordane_test(test_battlefield_gl battlefield_gl LIBS vordane_battlefield vordane_media GL)
vordane_test(test_units_gl units_gl LIBS vordane_hud vordane_media GL)
vordane_test(test_battle_gl battle_gl LIBS vordane_battle vordane_media GL)
vordane_test(test_battle_gl_portrait battle_gl_portrait LIBS vordane_battle vordane_media GL)
# The engine's layers inside the program's lifecycle, as main.cpp puts them together.
vordane_test(test_app app LIBS vordane_media vordane_foundation GL)
# Network tests: real ENet peers and a cpp-httplib server, on 127.0.0.1 only. Debian's cpp-httplib is a
# compiled library whose flags change class layouts: link it, never a header-only copy.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
vordane_test(test_engine_net engine/net LIBS vordane_net PkgConfig::HTTPLIB TIMEOUT 60)
# The battle HUD, headless: layout arithmetic, dialogs, pause rules and the end screen over a fake scene.
vordane_test(test_hud hud LIBS vordane_hud)
vordane_test(test_hud_gl hud_gl LIBS vordane_hud vordane_media GL)
# The account layer: the backend client against a fake backend (cpp-httplib on 127.0.0.1), sign-in,
# save files (a child process killed while saving), the login screen driven headless.
vordane_test(test_account account LIBS vordane_account PkgConfig::HTTPLIB TIMEOUT 60)
# The login screen drawn by the GL renderer at 1280 x 720 and 720 x 1280.
vordane_test(test_account_gl account_gl LIBS vordane_account vordane_media PkgConfig::HTTPLIB GL TIMEOUT 120)
# The front end headless (services, store, conversion, screens driven through synthetic pointer events)
# and drawn by the GL renderer for screenshots.
vordane_test(test_frontend frontend LIBS vordane_frontend vordane_battle)
vordane_test(test_frontend_gl frontend_gl LIBS vordane_frontend vordane_media GL)
# The guided tutorial: its content, step machine, service and hint popup, and whole tutorials played
# through the real battle scene, HUD and popup with synthetic taps.
vordane_test(test_tutorial tutorial LIBS vordane_tutorial TIMEOUT 180)
# The tutorial's hints over the battle drawn by the GL renderer at 1280 x 720 and 720 x 1280.
vordane_test(test_tutorial_gl tutorial_gl LIBS vordane_tutorial vordane_media GL TIMEOUT 180)
