// Audio clip files with arbitrary bytes: their length is read from the header, or they are
// refused with a message saying what is wrong. A crash, a hang, a refusal with no message, or a
// length that is negative or not a number is a finding.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "engine/clip_length.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = fuzzing::scratchFolder("clip");
    fuzzing::writeFile(folder / "fuzz.ogg", data, size);
    std::string why;
    const auto seconds = engine::clipSeconds(folder / "fuzz.ogg", &why);
    if (!seconds && why.empty()) fuzzing::finding("a clip refused with no message");
    if (seconds && !(std::isfinite(*seconds) && *seconds >= 0.0f)) fuzzing::finding("a length that is no length");
    return 0;
}
