// What the client registers of the battlefield at start-up: the drawing every board gets (surface list,
// terrain renderer, fallback) and the developer scenes opened by name ("--scene map_preview"). The
// dedicated server registers none of it: its boards stay headless.
#pragma once

namespace vordane {

void register_battlefield_client();

} // namespace vordane
