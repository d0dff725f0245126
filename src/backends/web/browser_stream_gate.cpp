/*
 * Builds a gate that passes a track's path to the page's script and returns its yes or no.
 */
#include "backends/web/browser_stream_gate.h"

#include <emscripten.h>

namespace platform {

StreamGate browserStreamGate() {
    return [](const std::filesystem::path& file) {
        const std::string path = file.generic_string();
        return EM_ASM_INT({ return Module.citydriveStreamReady(UTF8ToString($0)) ? 1 : 0; }, path.c_str()) == 1;
    };
}

} // namespace platform
