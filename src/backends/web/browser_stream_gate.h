// The music in a browser: the page leaves the long tracks out of its first download (the package
// holds only their Ogg headers and last page, which give their length) and fetches a track's whole
// file the first time the game asks to play it (pre.js, Module.citydriveStreamReady).
#pragma once
#include "backends/audio/mixer_audio.h"

namespace platform {

StreamGate browserStreamGate();

} // namespace platform
