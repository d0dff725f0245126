// Folder resolution after the XDG rules, from a made-up environment.
#include "platform/data_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::Environment;
using platform::resolveDataPaths;

// Tables of made-up environments go through resolveDataPaths: the first lists the three folders
// expected back, the second lists text that a thrown PathError must contain. The resolver takes
// its environment as an argument, so these rows never touch the variables of the test process.
// Only the last test looks at the real environment, through readEnvironment.
struct PathsCase {
    const char* name;
    Environment env;
    std::optional<std::filesystem::path> dataDir;
    const char* data;
    const char* state;
    const char* config;
};

// A variable counts only when it holds an absolute path, so "", "state" and "./c" fall back to
// HOME. An explicit data folder replaces the data path alone: "saves/test" stays relative and gets
// no "citydrive" suffix, while state and config still follow the environment.
const PathsCase kCases[] = {
    {"defaults under HOME", {{"HOME", "/home/ana"}}, {}, "/home/ana/.local/share/citydrive",
     "/home/ana/.local/state/citydrive", "/home/ana/.config/citydrive"},
    {"XDG variables win",
     {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}, {"XDG_CONFIG_HOME", "/c"}},
     {}, "/d/citydrive", "/s/citydrive", "/c/citydrive"},
    {"empty and relative XDG variables are ignored",
     {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", "state"}, {"XDG_CONFIG_HOME", "./c"}},
     {}, "/home/ana/.local/share/citydrive", "/home/ana/.local/state/citydrive", "/home/ana/.config/citydrive"},
    {"explicit data folder is used as it is",
     {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/d"}}, std::filesystem::path("saves/test"), "saves/test",
     "/home/ana/.local/state/citydrive", "/home/ana/.config/citydrive"},
    {"no HOME needed when every XDG variable is set",
     {{"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}, {"XDG_CONFIG_HOME", "/c"}}, {}, "/d/citydrive",
     "/s/citydrive", "/c/citydrive"},
};

TEST(DataPaths, FollowTheBaseDirectoryRules) {
    for (const PathsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::DataPaths paths = resolveDataPaths(c.env, c.dataDir);
        EXPECT_EQ(paths.data, c.data);
        EXPECT_EQ(paths.state, c.state);
        EXPECT_EQ(paths.config, c.config);
    }
}

TEST(DataPaths, MissingHomeOrEmptyDataFolderIsAnError) {
    using ::testing::HasSubstr;
    struct ErrorCase {
        Environment env;
        std::optional<std::filesystem::path> dataDir;
        const char* message;
    };
    // The second row sets data and config, so state is the one folder that needs HOME, and a
    // relative HOME cannot supply it. The third passes an optional that holds an empty path, which
    // is an error and not the same as passing none.
    const ErrorCase cases[] = {
        {{}, {}, "HOME"},
        {{{"HOME", "relative/home"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}}, {}, "XDG_STATE_HOME"},
        {{{"HOME", "/home/ana"}}, std::filesystem::path(), "data folder"},
    };
    for (const ErrorCase& c : cases) {
        try {
            resolveDataPaths(c.env, c.dataDir);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const platform::PathError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

TEST(DataPaths, RealEnvironmentAlwaysHasAHome) {
    platform::Environment env = platform::readEnvironment();
    // Stops the test here if HOME is absent, because env["HOME"] below would insert an empty
    // entry.
    ASSERT_TRUE(env.count("HOME"));
    EXPECT_TRUE(std::filesystem::path(env["HOME"]).is_absolute());
}

} // namespace
