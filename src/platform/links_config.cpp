// Reads links.json strictly: both links required, unknown keys refused, only http and https.
#include "platform/links_config.h"

#include "engine/json_message.h"

#include "engine/content_file.h"
#include "engine/plain_file.h"
#include <filesystem>
#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/error.h"
#include "platform/link_opener.h"

namespace platform {

namespace {

[[noreturn]] void fail(const std::string& source, const std::string& path, const std::string& what) {
    throw engine::EngineError(fmt::format("{}: {}: {}", source, path, what));
}

// Fetches one required link. A missing key, a value that is not a string and a link refused by
// isWebLink each end in fail(), so a returned link has passed all three checks. The key store_page
// is reported as /store_page.
std::string readLink(const nlohmann::json& root, const std::string& source, const char* key) {
    auto it = root.find(key);
    const std::string path = std::string("/") + key;
    if (it == root.end()) fail(source, path, "missing");
    if (!it->is_string()) fail(source, path, "expected an http or https link");
    std::string link = it->get<std::string>();
    if (!isWebLink(link)) fail(source, path, fmt::format("expected an http or https link, got '{}'", link));
    return link;
}

} // namespace

LinksConfig parseLinksConfig(const std::string& text, const std::string& sourceName) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) { // a syntax error, or a number too large to hold
        // Turns the library's exception into EngineError, so a caller catches one type for broken
        // syntax and bad values alike.
        fail(sourceName, "/", fmt::format("not valid JSON: {}", engine::jsonParseMessage(e)));
    }
    // Needed before the loop: items() names array elements by index, so [1] would otherwise be
    // reported as an unknown key /0.
    if (!root.is_object()) fail(sourceName, "/", "expected an object");
    // Runs before the links are read, so a misspelt store_pag is reported as unknown rather than
    // store_page as missing.
    for (const auto& [key, value] : root.items())
        if (key != "store_page" && key != "promotional_page") fail(sourceName, "/" + key, "unknown key");
    LinksConfig c;
    c.storePage = readLink(root, sourceName, "store_page");
    c.promotionalPage = readLink(root, sourceName, "promotional_page");
    return c;
}

LinksConfig loadLinksConfig(const std::string& path) {
    const engine::FileBytes file = engine::readPlainFile(path, engine::kMaxConfigFileBytes);
    if (file.missing) fail(path, "/", "cannot open the file");
    // No JSON path here, since the problem lies with the file and not with a value in it.
    if (!file.problem.empty()) throw engine::EngineError(fmt::format("{}: {}", path, file.problem));
    return parseLinksConfig(file.bytes, path);
}

} // namespace platform
