// Reads links.json strictly: both links required, unknown keys refused, only http and https.
#include "platform/links_config.h"

#include "engine/json_message.h"

#include "engine/content_file.h"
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

// Returns only a link that passed isWebLink(). The key also becomes the reported path, so
// "store_page" fails as "/store_page".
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
        fail(sourceName, "/", fmt::format("not valid JSON: {}", engine::jsonParseMessage(e)));
    }
    // Without this check an array such as [1] would go on to the key loop and be reported as
    // having the unknown key "/0".
    if (!root.is_object()) fail(sourceName, "/", "expected an object");
    // Runs before the required keys are read, so a misspelt key is reported by its own name and
    // not as a missing link.
    for (const auto& [key, value] : root.items())
        if (key != "store_page" && key != "promotional_page") fail(sourceName, "/" + key, "unknown key");
    LinksConfig c;
    c.storePage = readLink(root, sourceName, "store_page");
    c.promotionalPage = readLink(root, sourceName, "promotional_page");
    return c;
}

LinksConfig loadLinksConfig(const std::string& path) {
    // Keeps exists() from throwing. A size problem counts only for a path that exists; a missing
    // file goes on to the open below, which reports it.
    std::error_code missing;
    if (const std::string problem = engine::fileSizeProblem(path, engine::kMaxConfigFileBytes);
        std::filesystem::exists(path, missing) && !problem.empty())
        throw engine::EngineError(fmt::format("{}: {}", path, problem));
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "/", "cannot open the file");
    std::ostringstream text;
    // An empty file inserts nothing, so the parser gets an empty string and refuses it as not
    // valid JSON.
    text << in.rdbuf();
    return parseLinksConfig(text.str(), path);
}

} // namespace platform
