// Reads ads.json strictly: every key required, unknown keys refused, each error names its JSON path.
#include "platform/ads/ads_config.h"

#include "engine/json_message.h"

#include "engine/content_file.h"
#include "engine/plain_file.h"
#include <filesystem>
#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/error.h"

namespace platform {

// Hands out a reference into this object, so it lives no longer than the identifiers do. The
// return after the switch is reached only by a value outside the enum.
const std::string& AdIdentifiers::unitId(AdKind kind) const {
    switch (kind) {
    case AdKind::Interstitial: return interstitialUnitId;
    case AdKind::Banner: return bannerUnitId;
    case AdKind::Rewarded: return rewardedUnitId;
    }
    return rewardedUnitId;
}

namespace {

using nlohmann::json;

// Carries the source name for error messages. A JSON value does not know where it sits in the
// document, so callers pass its path along with it.
class ConfigReader {
public:
    explicit ConfigReader(std::string source) : source_(std::move(source)) {}

    // An empty path, meaning the root itself, is printed as "/".
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw engine::EngineError(fmt::format("{}: {}: {}", source_, path.empty() ? "/" : path, what));
    }

    // Looks for unknown keys only; a missing one is found later by member(). The result is the
    // same object that came in, so it stays valid as long as the parsed root.
    const json& object(const json& parent, const std::string& path, std::initializer_list<const char*> keys) const {
        if (!parent.is_object()) fail(path, "expected an object");
        for (const auto& [key, value] : parent.items()) {
            bool known = false;
            for (const char* k : keys) known = known || key == k;
            if (!known) fail(path + "/" + key, "unknown key");
        }
        return parent;
    }

    // Returns a reference into parent, not a copy. Callers pass parent through object() first.
    const json& member(const json& parent, const std::string& path, const char* key) const {
        auto it = parent.find(key);
        if (it == parent.end()) fail(path + "/" + key, "missing");
        return *it;
    }

    // An empty string is refused with the same message as a value of the wrong type.
    std::string text(const json& parent, const std::string& path, const char* key) const {
        const json& v = member(parent, path, key);
        if (!v.is_string() || v.get<std::string>().empty()) fail(path + "/" + key, "expected a non-empty string");
        return v.get<std::string>();
    }

    // Both bounds are inclusive. The caller's expected text serves for a wrong type and for a
    // value out of range alike.
    double number(const json& parent, const std::string& path, const char* key, double lo, double hi,
                  const char* expected) const {
        const json& v = member(parent, path, key);
        if (!v.is_number()) fail(path + "/" + key, expected);
        const double d = v.get<double>();
        // With hi at infinity the upper test refuses nothing, so the isfinite test is what keeps
        // an infinite value out.
        if (!std::isfinite(d) || d < lo || d > hi) fail(path + "/" + key, expected);
        return d;
    }

    // Read as a signed 64-bit number so the range can be tested before narrowing: 4294967295
    // passes, 4294967296 and -1 fail, and so does 1.0, which is not an integer in JSON. An
    // unsigned value too large for 64 signed bits turns negative in the conversion and is refused
    // too.
    std::uint32_t seed(const json& parent, const std::string& path, const char* key) const {
        const json& v = member(parent, path, key);
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
            v.get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max())
            fail(path + "/" + key, "expected a whole number from 0 to 4294967295");
        return static_cast<std::uint32_t>(v.get<std::int64_t>());
    }

private:
    std::string source_;
};

// Passed as the upper bound where a value has none.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reads the two keys that all three sections share. The section must already have passed object()
// with both keys in its list.
AdKindBehaviour readBehaviour(const ConfigReader& r, const json& section, const std::string& path) {
    AdKindBehaviour b;
    b.latency = r.number(section, path, "latency", 0.0, kInf, "expected a number of seconds, 0 or more");
    b.fillRate = r.number(section, path, "fill_rate", 0.0, 1.0, "expected a number between 0 and 1");
    return b;
}

// Each object's keys are checked before its members are read, so a misspelt key is reported as
// unknown rather than as missing. The first fault throws, and no half-filled config gets out.
AdsConfig readConfig(const ConfigReader& r, const json& root) {
    r.object(root, "", {"app_id", "seed", "interstitial", "banner", "rewarded"});
    AdsConfig c;
    c.ids.appId = r.text(root, "", "app_id");
    c.seed = r.seed(root, "", "seed");

    const json& inter = r.object(r.member(root, "", "interstitial"), "/interstitial",
                                 {"ad_unit_id", "latency", "fill_rate", "show_seconds"});
    c.ids.interstitialUnitId = r.text(inter, "/interstitial", "ad_unit_id");
    // of() gives a reference to this kind's slot in the behaviour array, so the assignment fills
    // it in place.
    c.of(AdKind::Interstitial) = readBehaviour(r, inter, "/interstitial");
    c.interstitialShowSeconds =
        r.number(inter, "/interstitial", "show_seconds", 0.0, kInf, "expected a number of seconds, 0 or more");

    const json& banner = r.object(r.member(root, "", "banner"), "/banner", {"ad_unit_id", "latency", "fill_rate"});
    c.ids.bannerUnitId = r.text(banner, "/banner", "ad_unit_id");
    c.of(AdKind::Banner) = readBehaviour(r, banner, "/banner");

    const json& rew = r.object(r.member(root, "", "rewarded"), "/rewarded",
                               {"ad_unit_id", "latency", "fill_rate", "watch_seconds", "reward_type", "reward_amount"});
    c.ids.rewardedUnitId = r.text(rew, "/rewarded", "ad_unit_id");
    c.of(AdKind::Rewarded) = readBehaviour(r, rew, "/rewarded");
    c.rewardedWatchSeconds =
        r.number(rew, "/rewarded", "watch_seconds", 0.0, kInf, "expected a number of seconds, 0 or more");
    c.rewardType = r.text(rew, "/rewarded", "reward_type");
    c.rewardAmount = r.number(rew, "/rewarded", "reward_amount", 0.0, kInf, "expected a number, 0 or more");
    return c;
}

} // namespace

// sourceName appears only in error messages; nothing is opened here, so a config can be parsed
// from text alone.
AdsConfig parseAdsConfig(const std::string& text, const std::string& sourceName) {
    ConfigReader reader(sourceName);
    json root;
    try {
        // The JSON library's own exceptions are turned into EngineError, so callers have a single
        // type to catch.
        root = json::parse(text);
    } catch (const json::exception& e) { // a syntax error, or a number too large to hold
        throw engine::EngineError(fmt::format("{}: not valid JSON: {}", sourceName, engine::jsonParseMessage(e)));
    }
    return readConfig(reader, root);
}

// The bytes are parsed only once the file is known to exist and to have been read without a
// problem.
AdsConfig loadAdsConfig(const std::string& path) {
    const engine::FileBytes file = engine::readPlainFile(path, engine::kMaxConfigFileBytes);
    if (file.missing) throw engine::EngineError(fmt::format("{}: cannot be opened", path));
    if (!file.problem.empty()) throw engine::EngineError(fmt::format("{}: {}", path, file.problem));
    return parseAdsConfig(file.bytes, path);
}

} // namespace platform
