// The scenario runner: a line-based script that loads scenes, steps frames, plays the player's part
// (axes, keys, clicks, toggles, sliders, moves), sets and reads the saved game, and checks what it
// reads with `expect`. One output line per print and expect; exit 1 on the first failed step,
// 2 on a malformed line, 3 when a scene is refused.
//
// Commands and readable subjects live in tables, so later work adds its own:
//   runner.addCommand("drive-to", 1, 1, "drive-to OBJECT", [](ScenarioRunner& r, const ScenarioLine& l) {...});
//   runner.addSubject("links", 0, "links", [](ScenarioRunner& r, const Words& args) { return ScenarioValue::text(...);
//   });
#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "engine/reflect.h"

namespace app {

using Words = std::vector<std::string>;

struct ScenarioLine {
    int number = 0;
    std::string text; // as written, without the comment
    Words words;      // words[0] is the command
    Words args() const { return Words(words.begin() + 1, words.end()); }
};

// A step that could not be done, or an expectation that failed: exit 1.
class ScenarioFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A line that cannot be understood: exit 2.
class ScenarioMalformed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What print shows and expect compares.
struct ScenarioValue {
    enum class Kind { Number, Bool, Text, Json };
    Kind kind = Kind::Text;
    double number = 0;
    bool flag = false;
    std::string text;
    engine::Json json;

    static ScenarioValue ofNumber(double v);
    static ScenarioValue ofBool(bool v);
    static ScenarioValue ofText(std::string v);
    // Numbers, booleans and strings become those kinds; lists, objects and null stay JSON.
    static ScenarioValue ofJson(const engine::Json& v);
    std::string shown() const;
};

// Splits a line into words: blanks separate, "double quotes" group (\n, \" and \\ inside), # starts
// a comment. Throws ScenarioMalformed for an unclosed quote.
Words splitScenarioLine(std::string_view line);

class ScenarioRunner {
public:
    enum Exit { kPassed = 0, kFailed = 1, kMalformed = 2, kRefused = 3 };

    using Command = std::function<void(ScenarioRunner&, const ScenarioLine&)>;
    using Subject = std::function<ScenarioValue(ScenarioRunner&, const Words& args)>;

    ScenarioRunner(Session& session, std::ostream& out);

    // The whole script is read and checked for malformed lines before the first step runs.
    int run(std::istream& script);

    void addCommand(std::string name, int minArgs, int maxArgs, std::string usage, Command run);
    void addSubject(std::string name, int argCount, std::string usage, Subject read);

    // For commands and subjects.
    Session& session() { return session_; }
    engine::World& world() { return session_.world(); }
    void print(const std::string& line);
    // An object by name or path, inactive ones too; ScenarioFailure when there is none.
    engine::SceneObject& object(std::string_view nameOrPath);
    template <class T>
    T& component(std::string_view nameOrPath, const char* kindName) {
        engine::SceneObject& o = object(nameOrPath);
        auto h = o.getComponent<T>();
        if (!h) throw ScenarioFailure("'" + o.path() + "' has no " + kindName);
        return *h;
    }
    static int toInt(const std::string& word, const char* what);
    static float toFloat(const std::string& word, const char* what);

private:
    struct CommandEntry {
        int minArgs, maxArgs;
        std::string usage;
        Command run;
    };
    struct SubjectEntry {
        int argCount;
        std::string usage;
        Subject read;
    };

    void addBuiltIns();
    void check(const ScenarioLine& line) const;
    void checkSubject(const Words& args, std::size_t fixedAfter, const std::string& usage) const;
    void runLine(const ScenarioLine& line);
    ScenarioValue read(const Words& subjectAndArgs);
    void expect(const ScenarioLine& line);
    std::string commandList() const;

    Session& session_;
    std::ostream& out_;
    std::map<std::string, CommandEntry, std::less<>> commands_;
    std::map<std::string, SubjectEntry, std::less<>> subjects_;
    int currentLine_ = 0;
};

// The scene as JSON: every root object with its children, active flags, world pose, label texts and
// every declared field of every component.
engine::Json dumpScene(engine::World& world, const engine::ComponentRegistry& registry);

} // namespace app
