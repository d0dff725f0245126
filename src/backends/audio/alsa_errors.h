// ALSA prints its own error lines to stderr (eight of them when there is no sound card) while SDL
// looks for a device. The game reports a missing device once, in its log, so those lines are
// dropped.
#pragma once

namespace platform {

// Drops ALSA's error lines from here on; a no-op where the game is built without ALSA.
void silenceAlsaErrors();

} // namespace platform
