// What the client registers of the account layer at start-up: the three global service nodes
// (DatabaseManager, AuthManager, PlayerData; the program creates them in its fixed start-up order) and
// the scenes "scenes/auth_screen" (the login screen as a whole scene) and "auth" (the developer scene).
#pragma once

namespace vordane {

void register_account_services();
void register_account_scenes();

} // namespace vordane
