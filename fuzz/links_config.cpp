// The links configuration with arbitrary text: parsed, or refused with an engine::EngineError naming
// the bad value. A link is handed to the browser, so one accepted with a blank, a control character
// or a scheme other than http(s) is a finding, as are crashes and other exceptions.
#include <cstdint>
#include <string>

#include "engine/error.h"
#include "fuzz_support.h"
#include "platform/links_config.h"

namespace {

void checkLink(const std::string& link) {
    for (char ch : link) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f) fuzzing::finding("a link with a blank or control character was accepted");
    }
    const std::string lower = [&] {
        std::string s = link.substr(0, 8);
        for (char& c : s) c = static_cast<char>(c | 0x20);
        return s;
    }();
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
        fuzzing::finding("a link that is not http(s) was accepted: " + link);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::LinksConfig config;
    try {
        config = platform::parseLinksConfig(text, "fuzz/links.json");
    } catch (const engine::EngineError& e) {
        fuzzing::checkMessage(e.what());
        return 0;
    }
    checkLink(config.storePage);
    checkLink(config.promotionalPage);
    return 0;
}
