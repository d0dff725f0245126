// XDG folder resolution for citydrive's files.
#include "platform/data_paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "citydrive";

// Unset, empty and relative values all come back as nullopt, so callers need only one test.
std::optional<fs::path> absoluteVariable(const Environment& env, const std::string& name) {
    auto it = env.find(name);
    if (it == env.end() || it->second.empty()) return std::nullopt;
    fs::path value = it->second;
    if (!value.is_absolute()) return std::nullopt;
    return value;
}

// HOME is looked at only when the variable itself is unusable, so a missing HOME does no harm if
// the XDG variables are set.
fs::path baseFolder(const Environment& env, const std::string& variable, const fs::path& underHome) {
    if (auto value = absoluteVariable(env, variable)) return *value;
    auto home = absoluteVariable(env, "HOME");
    if (!home)
        throw PathError("cannot find the home folder for " + variable +
                        ": HOME is not set to an absolute path; set HOME or " + variable);
    return *home / underHome;
}

} // namespace

DataPaths resolveDataPaths(const Environment& env, const std::optional<fs::path>& dataDir) {
    if (dataDir && dataDir->empty()) throw PathError("the data folder given on the command line is empty");
    DataPaths paths;
    // An explicit folder is used as given, without the citydrive subfolder, and XDG_DATA_HOME is
    // then not consulted. State and config are still resolved from the environment.
    paths.data = dataDir ? *dataDir : baseFolder(env, "XDG_DATA_HOME", ".local/share") / kAppFolder;
    paths.state = baseFolder(env, "XDG_STATE_HOME", ".local/state") / kAppFolder;
    paths.config = baseFolder(env, "XDG_CONFIG_HOME", ".config") / kAppFolder;
    return paths;
}

Environment readEnvironment() {
    Environment env;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
        if (const char* value = std::getenv(name)) env[name] = value;
    // The lookup leaves an empty HOME entry behind if the password database has no answer either;
    // absoluteVariable() treats that as unset.
    if (env["HOME"].empty()) {
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf() may return -1 for no fixed limit, hence the fallback size.
        std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry gives result 0 with found null, so both are tested. pw_dir
        // points into buffer and is copied while that lives.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            env["HOME"] = found->pw_dir;
    }
    return env;
}

} // namespace platform
