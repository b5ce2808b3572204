# Tests of the optional layers. The media tests open an offscreen GL window (SDL_VIDEODRIVER=offscreen,
# set for every test); the offscreen and X11 drivers leave small leaks in libdbus and the GL driver that
# LeakSanitizer would report.
vordane_test(test_engine_media engine/media LIBS vordane_media vordane_foundation
  ENV "ASAN_OPTIONS=detect_leaks=0")
vordane_test(test_battlefield_gl battlefield_gl LIBS vordane_battlefield vordane_media ENV "ASAN_OPTIONS=detect_leaks=0")
vordane_test(test_units_gl units_gl LIBS vordane_hud vordane_media ENV "ASAN_OPTIONS=detect_leaks=0")
