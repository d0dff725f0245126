/*
 * Checks a content file's size and place before it is read. Each check returns an empty string
 * when it finds nothing wrong, otherwise a phrase for the caller's message.
 */
#include "engine/content_file.h"

#include <fmt/format.h>

namespace engine {

std::string fileSizeProblem(const std::filesystem::path& file, std::uintmax_t limit) {
    std::error_code ec;
    // A missing file ends up here too, as does a folder.
    if (!std::filesystem::is_regular_file(file, ec)) return "is not a plain file";
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return "cannot be read: " + ec.message();
    if (size > limit) return fmt::format("is {} bytes, over the budget of {} bytes for such a file", size, limit);
    return {};
}

std::string outsideRootProblem(const std::filesystem::path& root, const std::filesystem::path& file) {
    if (root.empty()) return {};
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
    if (ec) return {};
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    if (ec) return {};
    auto b = base.begin(), r = real.begin();
    // Compares whole path parts, not text: with root /data/city, the file /data/city2/a differs at
    // the second part although its text starts the same.
    for (; b != base.end(); ++b, ++r)
        if (r == real.end() || *b != *r)
            return fmt::format("leads outside the content folder {} (to {}); content is read only from inside it",
                               base.generic_string(), real.generic_string());
    return {};
}

} // namespace engine
