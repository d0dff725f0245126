// Maps keyed by std::string that can be searched with a string_view or a C string without
// building a std::string: lookups in the frame allocate nothing.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace render {

struct StringKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class T>
using StringMap = std::unordered_map<std::string, T, StringKeyHash, std::equal_to<>>;

} // namespace render
