// Where citydrive keeps its files: the data folder (saved game), the state folder (logs, crash
// reports) and the config folder, after the XDG base-directory rules. The environment is an input,
// so the rules can be checked without touching the real one.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

class PathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Environment variables by name; a variable that is not set is absent.
using Environment = std::map<std::string, std::string>;

struct DataPaths {
    std::filesystem::path data;   // $XDG_DATA_HOME/citydrive, or the explicit data folder
    std::filesystem::path state;  // $XDG_STATE_HOME/citydrive
    std::filesystem::path config; // $XDG_CONFIG_HOME/citydrive
};

// An XDG variable that is unset, empty or not an absolute path is ignored, and the folder falls back
// to the default under $HOME. Throws PathError when a folder depends on a HOME that is unset or not
// absolute, or when dataDir is given but empty.
DataPaths resolveDataPaths(const Environment& env, const std::optional<std::filesystem::path>& dataDir = {});

// HOME and the XDG_*_HOME variables of this process; HOME from the password database when unset.
Environment readEnvironment();

} // namespace platform
