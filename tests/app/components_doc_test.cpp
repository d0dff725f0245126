// docs/components.md against the registry: every kind the game and the harness register has its
// row, no row names a kind nobody registers, and the files a row names exist and name the kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/registration.h"
#include "harness/scenario_probe.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = CITYDRIVE_SOURCE_DIR;

struct Row {
    // Counted from 1, so that a failure message can point at the line in the document.
    int line = 0;
    std::string header;
    std::vector<std::string> tests;
};

// A file that can't be opened reads as an empty string, so a missing header later fails as one
// that does not declare its kind.
std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `| Kind | folder | `src/x.h` | `tests/a.cpp`, `tests/b.scn` |` by kind.
std::map<std::string, Row> readRows(const fs::path& doc) {
    // The whole line must match, with the third cell in backquotes; the table's title and
    // separator lines have none there and drop out.
    static const std::regex row(R"(^\| (\w+) \| \w+ \| `([^`]+)` \| (.*) \|$)");
    static const std::regex quoted("`([^`]+)`");
    std::map<std::string, Row> rows;
    std::istringstream lines(readText(doc));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counted before the skip, so lines outside the table count too.
        ++number;
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        Row r{number, m[2], {}};
        // A named copy, because the regex iterator keeps pointing into the string while the loop
        // runs.
        const std::string tests = m[3];
        for (auto it = std::sregex_iterator(tests.begin(), tests.end(), quoted); it != std::sregex_iterator(); ++it)
            r.tests.push_back((*it)[1]);
        // If a kind has two rows, the later one replaces the earlier.
        rows[m[1]] = r;
    }
    return rows;
}

bool namesKind(const fs::path& file, const std::string& kind) {
    // The word boundaries keep a kind Car from being found inside CarPropEngine. The kind goes in
    // unescaped, which works because it matched a row's \w+.
    return std::regex_search(readText(file), std::regex("\\b" + kind + "\\b"));
}

} // namespace

TEST(ComponentsDoc, EveryRegisteredKindHasItsRow) {
    engine::ComponentRegistry registry;
    app::registerComponentKinds(registry);
    app::registerScenarioKinds(registry);
    const fs::path doc = kSource / "docs/components.md";
    const std::map<std::string, Row> rows = readRows(doc);
    // Stops here, or an unreadable table would fail once for every kind.
    ASSERT_FALSE(rows.empty()) << doc << " has no table of components";

    std::set<std::string> registered;
    for (const engine::ComponentInfo& info : registry.kinds()) {
        registered.insert(info.kind);
        const auto row = rows.find(info.kind);
        if (row == rows.end()) {
            ADD_FAILURE() << info.kind << " is registered but has no row in " << doc;
            continue;
        }
        const std::string where = doc.string() + ":" + std::to_string(row->second.line) + ": " + info.kind + ": ";
        // The closing parenthesis is part of the search, so a longer kind with the same beginning
        // does not count.
        EXPECT_NE(readText(kSource / row->second.header).find("CITYDRIVE_COMPONENT(" + info.kind + ")"), std::string::npos)
            << where << row->second.header << " does not declare it";
        for (const std::string& test : row->second.tests)
            EXPECT_TRUE(fs::exists(kSource / test) && namesKind(kSource / test, info.kind))
                << where << test << " does not exist or does not name it";
    }
    // The reverse check needs the full set, so it follows the loop.
    for (const auto& [kind, row] : rows)
        EXPECT_TRUE(registered.count(kind)) << doc.string() << ":" << row.line << ": " << kind << " is not registered";
}
