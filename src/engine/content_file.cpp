/*
 * Resolves both paths through their links and compares them part by part, so beside a root named
 * content a folder content2 counts as outside, which a text prefix would miss.
 */
#include "engine/content_file.h"

#include <fmt/format.h>

namespace engine {

std::string outsideRootProblem(const std::filesystem::path& root, const std::filesystem::path& file) {
    if (root.empty()) return {};
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
    if (ec) return {};
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    if (ec) return {};
    auto b = base.begin(), r = real.begin();
    // A real path that ends before the root does is outside too.
    for (; b != base.end(); ++b, ++r)
        if (r == real.end() || *b != *r)
            return fmt::format("leads outside the content folder {} (to {}); content is read only from inside it",
                               base.generic_string(), real.generic_string());
    return {};
}

} // namespace engine
