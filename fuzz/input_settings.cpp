// The input settings with arbitrary text: the shipped defaults (content/config/input.json) read
// over the built-in keys, then the player's own file over those. A file is taken or refused with a
// message naming the file and the line, and a refusal leaves the keys it was given. A crash, an
// escaping exception, a dead zone outside 0..1, an empty key list or key name is a finding.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "backends/window/key_bindings.h"

namespace {

void checkBindings(const platform::KeyBindings& k) {
    if (!(k.deadZone >= 0.0f && k.deadZone < 1.0f)) fuzzing::finding("a dead zone outside 0 up to 1 was accepted");
    for (const auto* list : {&k.left, &k.right, &k.forward, &k.backward, &k.back, &k.pause}) {
        if (list->empty()) fuzzing::finding("an empty key list was accepted");
        for (const std::string& key : *list) {
            if (key.empty()) fuzzing::finding("an empty key name was accepted");
            (void)k.roleOf(key);
            (void)platform::gameKeyName(k, key);
        }
    }
}

bool same(const platform::KeyBindings& a, const platform::KeyBindings& b) {
    return a.left == b.left && a.right == b.right && a.forward == b.forward && a.backward == b.backward &&
           a.back == b.back && a.pause == b.pause && a.deadZone == b.deadZone;
}

platform::KeyBindings readOver(const std::string& text, const std::string& source, const platform::KeyBindings& defaults) {
    std::string error = "not cleared";
    const platform::KeyBindings out = platform::parseKeyBindings(text, source, defaults, &error);
    if (!error.empty()) {
        if (error.rfind(source + ": line ", 0) != 0) fuzzing::finding("a refusal that does not name the file and line: " + error);
        fuzzing::checkMessage(error.substr(error.find(": line ") + 2));
        if (!same(out, defaults)) fuzzing::finding("a refused file changed the keys");
    }
    checkBindings(out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::KeyBindings shipped = readOver(text, "content/config/input.json", platform::KeyBindings{});
    readOver(text, "config/input.json", shipped);
    return 0;
}
