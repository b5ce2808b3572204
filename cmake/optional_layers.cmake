# Optional layers: the client's media layer (window, input, GL renderer, text, images, audio) and the
# application target that gathers every layer built so far. Network layers add themselves here.
find_package(SDL2 2.26 REQUIRED CONFIG)  # SDL2::SDL2
find_package(SDL2_ttf REQUIRED CONFIG)   # SDL2_ttf::SDL2_ttf
find_package(SDL2_image REQUIRED CONFIG) # SDL2_image::SDL2_image (Debian's version file is broken: no version)
find_package(SDL2_mixer REQUIRED CONFIG) # SDL2_mixer::SDL2_mixer
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

# The ttf, image and mixer targets do not carry SDL2::SDL2 themselves.
vordane_library(vordane_media src/engine/media
  LIBS vordane_core SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer
       PkgConfig::EPOXY)

# The battle HUD (its widgets read the battle units).
vordane_library(vordane_hud src/hud LIBS vordane_battle)

# The network layer: ENet transport with remote calls, libcurl HTTP. No SDL, so the dedicated server links it.
find_package(CURL REQUIRED) # CURL::libcurl
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
vordane_library(vordane_net src/engine/net LIBS vordane_core PkgConfig::ENET CURL::libcurl)

# Accounts, the backend client and the player's data (subsystem 6): HTTP through the network layer, the
# login screen on the UI toolkit, digests and ciphers through OpenSSL's libcrypto (via the core).
vordane_library(vordane_account src/account LIBS vordane_foundation vordane_net)

# The front end: main menu, mech bay services, loadout browser and editor, team setup.
vordane_library(vordane_frontend src/frontend LIBS vordane_rules vordane_battle vordane_hud vordane_account)

# The guided tutorial (subsystem 8): its service, step machine and hint popup over the battle and its HUD,
# behind the front end's tutorial interface.
vordane_library(vordane_tutorial src/tutorial LIBS vordane_frontend vordane_battle vordane_hud vordane_foundation)

add_library(vordane_app_libs INTERFACE)
target_link_libraries(vordane_app_libs INTERFACE vordane_battlefield vordane_battle vordane_hud vordane_media
  vordane_net vordane_account vordane_frontend vordane_tutorial)
