// The three ad kinds and their names, as written in the ads config and in scenario commands.
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace platform {

enum class AdKind { Interstitial, Banner, Rewarded };

inline constexpr std::array<AdKind, 3> kAdKinds{AdKind::Interstitial, AdKind::Banner, AdKind::Rewarded};

inline constexpr std::string_view adKindName(AdKind kind) {
    switch (kind) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Banner: return "banner";
    case AdKind::Rewarded: return "rewarded";
    }
    return "?";
}

inline std::optional<AdKind> parseAdKind(std::string_view name) {
    for (AdKind kind : kAdKinds)
        if (adKindName(kind) == name) return kind;
    return std::nullopt;
}

inline constexpr std::size_t adKindIndex(AdKind kind) { return static_cast<std::size_t>(kind); }

} // namespace platform
