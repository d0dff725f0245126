/*
 * Runs a text script of commands against a Session and turns the outcome into a result code. run
 * first reads and checks every line, then executes them in order through the commands_ table;
 * print and expect also look up a reader in the subjects_ table and get a ScenarioValue back.
 * Trouble travels as exceptions, whose type decides between malformed, refused and failed, and the
 * first one ends the run. addBuiltIns fills both tables at construction; more entries must be
 * added before run, because the checking pass already consults them.
 */
#include "harness/scenario_runner.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <istream>
#include <ostream>

#include "engine/audio.h"
#include "engine/printable_text.h"
#include "physics/physics.h"
#include "platform/memory_store.h"
#include "platform/sqlite_store.h"
#include "state/save_keys.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/toggle.h"

namespace app {

// ---------------------------------------------------------------- values

ScenarioValue ScenarioValue::ofNumber(double v) {
    ScenarioValue s;
    s.kind = Kind::Number;
    s.number = v;
    return s;
}

ScenarioValue ScenarioValue::ofBool(bool v) {
    ScenarioValue s;
    s.kind = Kind::Bool;
    s.flag = v;
    return s;
}

ScenarioValue ScenarioValue::ofText(std::string v) {
    ScenarioValue s;
    s.kind = Kind::Text;
    s.text = std::move(v);
    return s;
}

// Null, arrays and objects stay JSON. Numbers of any JSON type become double, so expect can
// compare them with its tolerance.
ScenarioValue ScenarioValue::ofJson(const engine::Json& v) {
    if (v.is_number()) return ofNumber(v.get<double>());
    if (v.is_boolean()) return ofBool(v.get<bool>());
    if (v.is_string()) return ofText(v.get<std::string>());
    ScenarioValue s;
    s.kind = Kind::Json;
    s.json = v;
    return s;
}

namespace {
std::string formatNumber(double v) {
    // Whole numbers print without a fraction, 3.0 as 3. The finite test and the 1e15 bound keep
    // the cast to long long within range, where it would otherwise be undefined.
    if (std::isfinite(v) && std::floor(v) == v && std::abs(v) < 1e15)
        return fmt::format("{}", static_cast<long long>(v));
    // Scene values are floats: show them as short as a float allows.
    if (static_cast<double>(static_cast<float>(v)) == v) return fmt::format("{}", static_cast<float>(v));
    // Reached by doubles that no float holds exactly. A float 0.1 widened to double took the
    // branch above and printed 0.1, not 0.10000000149011612.
    return fmt::format("{}", v);
}
} // namespace

std::string ScenarioValue::shown() const {
    switch (kind) {
    case Kind::Number: return formatNumber(number);
    case Kind::Bool: return flag ? "true" : "false";
    // Dumping as JSON adds quotes and escapes line breaks, so a text of several lines still takes
    // one line of output.
    case Kind::Text: return engine::Json(text).dump();
    case Kind::Json: return json.dump();
    }
    return "";
}

// ---------------------------------------------------------------- lines

Words splitScenarioLine(std::string_view line) {
    Words words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A # opens a comment only where a word could start: a#b is read by the bare-word
            // branch below and stays one word.
            break;
        } else if (c == '"') {
            // Quotes allow spaces, # and the empty word "". The word ends at the closing quote
            // with no space required after it, so "a b"c gives two words, a b and c.
            std::string w;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // After a backslash, n and t become a line feed and a tab, and other characters
                // stand for themselves, which is how a quote or backslash gets into a word. A
                // backslash at the very end of the line is kept, and the missing quote is then
                // reported.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    w += line[i];
                }
            }
            if (!closed) throw ScenarioMalformed("a quote is not closed");
            words.push_back(std::move(w));
        } else {
            // A bare word runs to the next blank; quotes and backslashes inside it are ordinary
            // characters.
            std::size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
            words.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

int ScenarioRunner::toInt(const std::string& word, const char* what) {
    int v = 0;
    // from_chars skips no blanks and takes no plus sign, and reports overflow through ec.
    // Comparing p with the end refuses leftovers such as the x in 12x.
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size())
        throw ScenarioMalformed(fmt::format("{} must be a whole number within 32 bits, not '{}'", what, word));
    return v;
}

float ScenarioRunner::toFloat(const std::string& word, const char* what) {
    // stof throws both for text that is no number and for one out of range; the empty handler lets
    // those fall through to the same message as leftovers, nan and inf.
    try {
        std::size_t used = 0;
        const float v = std::stof(word, &used);
        if (used == word.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {}
    throw ScenarioMalformed(fmt::format("{} must be a number, not '{}'", what, word));
}

// ---------------------------------------------------------------- the runner

ScenarioRunner::ScenarioRunner(Session& session, std::ostream& out) : session_(session), out_(out) { addBuiltIns(); }

// A name registered again replaces the earlier entry. A negative maxArgs means no upper limit.
void ScenarioRunner::addCommand(std::string name, int minArgs, int maxArgs, std::string usage, Command run) {
    commands_[std::move(name)] = {minArgs, maxArgs, std::move(usage), std::move(run)};
}

void ScenarioRunner::addSubject(std::string name, int argCount, std::string usage, Subject read) {
    subjects_[std::move(name)] = {argCount, std::move(usage), std::move(read)};
}

// Flushed line by line, so the output so far is already out if a later command brings the process
// down.
void ScenarioRunner::print(const std::string& line) { out_ << line << '\n' << std::flush; }

// Finds inactive objects too, and throws instead of returning null, so commands can use the result
// unchecked.
engine::SceneObject& ScenarioRunner::object(std::string_view nameOrPath) {
    if (engine::SceneObject* o = world().findIncludingInactive(nameOrPath)) return *o;
    throw ScenarioFailure(fmt::format("no object '{}' in the scene", nameOrPath));
}

std::string ScenarioRunner::commandList() const {
    std::string out;
    for (const auto& [name, c] : commands_) out += (out.empty() ? "" : ", ") + name;
    return out;
}

namespace {

// No command needs a longer line; a longer one is refused without being held whole.
constexpr std::size_t kMaxScenarioLine = 4096;
// How much of a refused line its message quotes, and of the reason.
constexpr std::size_t kQuotedLine = 120, kQuotedReason = 4096;

// The next line of the script, at most kMaxScenarioLine characters of it; false at the end.
bool readLine(std::istream& in, std::string& text, bool& tooLong) {
    text.clear();
    tooLong = false;
    char c;
    bool any = false;
    while (in.get(c)) {
        // Set by the first character read, so a last line without a line feed still counts, while
        // the end right after a line feed gives false.
        any = true;
        if (c == '\n') return true;
        // Characters past the limit are dropped but still consumed up to the line feed, so the
        // next call starts on a fresh line.
        if (text.size() < kMaxScenarioLine) text += c;
        else tooLong = true;
    }
    return any;
}

// Text as a message quotes it: cut to `limit` characters, control bytes shown as \xNN.
std::string shownInMessage(std::string_view text, std::size_t limit = kQuotedLine) {
    return engine::printable(text.substr(0, limit)) + (text.size() > limit ? "..." : "");
}

// The first byte of `text` that is neither text nor a tab (nor the \r of a CRLF line end), as
// \xNN; empty when there is none.
std::string controlByteIn(const std::string& text) {
    // The cast matters: iscntrl is undefined for negative values, which bytes above 127, as in
    // UTF-8 text, can be when char is signed.
    const auto at = std::find_if(text.begin(), text.end(), [](char c) {
        return c != '\t' && c != '\r' && std::iscntrl(static_cast<unsigned char>(c));
    });
    return at == text.end() ? std::string() : engine::printable(std::string_view(&*at, 1));
}

} // namespace

int ScenarioRunner::run(std::istream& script) {
    // Holds the lines that passed the first pass. Nothing executes until the whole script has been
    // read, so an unknown command on the last line is reported before the first line has changed
    // anything.
    std::vector<ScenarioLine> lines;
    std::string text;
    bool tooLong = false;
    for (int number = 1; readLine(script, text, tooLong); ++number) {
        try {
            if (tooLong)
                throw ScenarioMalformed(
                    fmt::format("the line is longer than {} characters; no command needs that", kMaxScenarioLine));
            if (const std::string control = controlByteIn(text); !control.empty())
                throw ScenarioMalformed(
                    fmt::format("the line holds a control byte ({}); a script is plain text", control));
            ScenarioLine line{number, text, splitScenarioLine(text)};
            // Blank and comment lines are dropped here, but number still advances, so messages
            // give the line's place in the script.
            if (line.words.empty()) continue;
            check(line);
            lines.push_back(std::move(line));
        } catch (const ScenarioMalformed& e) {
            print(fmt::format("malformed line {}: {}: {}", number, shownInMessage(text),
                              shownInMessage(e.what(), kQuotedReason)));
            return kMalformed;
        }
    }
    // Commands parse their own values as they run, so a line can still prove malformed here:
    // frames x passes check and fails in toInt, after the earlier lines have taken effect.
    for (const ScenarioLine& line : lines) {
        currentLine_ = line.number;
        try {
            runLine(line);
        } catch (const ScenarioMalformed& e) {
            print(fmt::format("malformed line {}: {}: {}", line.number, shownInMessage(line.text),
                              shownInMessage(e.what(), kQuotedReason)));
            return kMalformed;
        } catch (const engine::SceneError& e) {
            print(fmt::format("refused line {}: {}: {}", line.number, shownInMessage(line.text),
                              shownInMessage(e.what(), kQuotedReason)));
            return kRefused;
        } catch (const std::exception& e) {
            // This widest handler must stay last; placed earlier, it would also catch the more
            // specific exceptions derived from std::exception and give them the wrong code.
            print(fmt::format("FAILED line {}: {}: {}", line.number, shownInMessage(line.text),
                              shownInMessage(e.what(), kQuotedReason)));
            return kFailed;
        }
    }
    return kPassed;
}

// Needs at least one word in the line, which run ensures by skipping empty ones.
void ScenarioRunner::check(const ScenarioLine& line) const {
    auto it = commands_.find(line.words[0]);
    if (it == commands_.end())
        throw ScenarioMalformed(fmt::format("unknown command '{}' (commands: {})", line.words[0], commandList()));
    const CommandEntry& c = it->second;
    // The command's own name is not counted: frames 10 has two words and n is 1.
    const int n = static_cast<int>(line.words.size()) - 1;
    if (n < c.minArgs || (c.maxArgs >= 0 && n > c.maxArgs))
        throw ScenarioMalformed(fmt::format("expected: {}", c.usage));
    const Words args = line.args();
    // print and expect have no upper limit in the table, since their exact count depends on the
    // subject. Settling it here lets read and expect index the words without further tests. Their
    // minimum counts ensure that args[0] exists.
    if (line.words[0] == "print") checkSubject(args, 0, c.usage);
    if (line.words[0] == "expect") checkSubject(args, 2, c.usage);
}

// A subject, its arguments, then `fixedAfter` more words (an operator and a value for expect).
void ScenarioRunner::checkSubject(const Words& args, std::size_t fixedAfter, const std::string& usage) const {
    auto it = subjects_.find(args[0]);
    if (it == subjects_.end()) {
        std::string names;
        for (const auto& [name, s] : subjects_) names += (names.empty() ? "" : ", ") + name;
        throw ScenarioMalformed(fmt::format("nothing called '{}' to read (readable: {})", args[0], names));
    }
    // For expect position.x Car == 3 the words after the command are four: the subject, its one
    // argument, and the two fixed ones, 1 + 1 + 2.
    if (args.size() != 1 + static_cast<std::size_t>(it->second.argCount) + fixedAfter)
        throw ScenarioMalformed(fmt::format("expected: {}", fixedAfter ? "expect " + it->second.usage + " OP VALUE"
                                                                       : "print " + it->second.usage));
}

// The lookup is not tested, so the line must have passed check first.
void ScenarioRunner::runLine(const ScenarioLine& line) { commands_.find(line.words[0])->second.run(*this, line); }

ScenarioValue ScenarioRunner::read(const Words& subjectAndArgs) {
    const SubjectEntry& s = subjects_.find(subjectAndArgs[0])->second;
    // Copies just the argCount words after the subject's name; the operator and value of an expect
    // line lie beyond them and are ignored.
    return s.read(*this, Words(subjectAndArgs.begin() + 1, subjectAndArgs.begin() + 1 + s.argCount));
}

namespace {

// The tolerance is 1e-5 for values up to 1 in size and grows in proportion above that. 1000 and
// 1000.009 count as equal, being within about 0.01, while 0 and 0.00002 do not.
bool sameNumber(double a, double b) { return std::abs(a - b) <= 1e-5 * std::max({1.0, std::abs(a), std::abs(b)}); }

// True when `actual OP expected` holds; ScenarioMalformed when the two cannot be compared so.
bool holds(const ScenarioValue& actual, const std::string& op, const std::string& expected) {
    using Kind = ScenarioValue::Kind;
    static const char* kOps = "==, !=, <, <=, >, >=, contains";
    if (op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=" && op != "contains")
        throw ScenarioMalformed(fmt::format("unknown comparison '{}' (use {})", op, kOps));
    if (op == "contains") {
        if (actual.kind != Kind::Text) throw ScenarioMalformed("'contains' compares texts");
        return actual.text.find(expected) != std::string::npos;
    }
    // The four ordering operators are left for numbers alone; other kinds know equality, and texts
    // also contains.
    const bool ordered = op != "==" && op != "!=";
    if (ordered && actual.kind != Kind::Number) throw ScenarioMalformed(fmt::format("'{}' compares numbers", op));
    bool equal = false;
    switch (actual.kind) {
    case Kind::Number: {
        char* end = nullptr;
        const double want = std::strtod(expected.c_str(), &end);
        // The empty text needs its own test: strtod reads nothing from it and leaves end at the
        // start, which is then also the end of the text, so the second test would pass.
        if (expected.empty() || end != expected.c_str() + expected.size() || !std::isfinite(want))
            throw ScenarioMalformed(fmt::format("the expected value must be a number, not '{}'", expected));
        const double a = actual.number;
        // The tolerance also shapes the ordering, so that it agrees with ==. An actual 5.00001
        // against 5 is within 0.00005: it is equal and >= holds, but > does not.
        if (op == "<") return a < want && !sameNumber(a, want);
        if (op == "<=") return a < want || sameNumber(a, want);
        if (op == ">") return a > want && !sameNumber(a, want);
        if (op == ">=") return a > want || sameNumber(a, want);
        equal = sameNumber(a, want);
        break;
    }
    case Kind::Bool:
        if (expected != "true" && expected != "false")
            throw ScenarioMalformed(fmt::format("expected true or false, not '{}'", expected));
        // The word is known to be true or false by now, so comparing it with true is enough to
        // convert it.
        equal = actual.flag == (expected == "true");
        break;
    case Kind::Text: equal = actual.text == expected; break;
    case Kind::Json: {
        // With exceptions off, bad JSON comes back as a discarded value. The comparison below is
        // exact, without the tolerance for numbers: a float 0.1 inside a position array differs
        // from a written 0.1, while position.x compares tolerantly.
        engine::Json want = engine::Json::parse(expected, nullptr, false);
        if (want.is_discarded())
            throw ScenarioMalformed(fmt::format("'{}' is not a JSON value to compare with", expected));
        equal = actual.json == want;
        break;
    }
    }
    // Just == and != get this far; contains and the ordering operators have returned or thrown
    // above.
    return op == "==" ? equal : !equal;
}

std::string joinedWords(const Words& w, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < w.size(); ++i) {
        // Words that are empty or hold blanks or quotes are shown quoted again, so the object My
        // Car appears as one word in messages.
        const bool quote = w[i].empty() || w[i].find_first_of(" \t\n\"") != std::string::npos;
        out += (out.empty() ? "" : " ") + (quote ? engine::Json(w[i]).dump() : w[i]);
    }
    return out;
}

} // namespace

void ScenarioRunner::expect(const ScenarioLine& line) {
    const Words args = line.args();
    // The last two words are the operator and the value, and everything before them is the subject
    // with its arguments. checkSubject has verified the count, so stepping back by two stays
    // inside the list.
    const std::string& op = args[args.size() - 2];
    const std::string& expected = args.back();
    const std::string what = joinedWords(args, 0, args.size() - 2);
    const ScenarioValue actual = read(args);
    // An expected text is quoted the way shown() quotes the actual one, so a failure message sets
    // both side by side in the same form.
    const std::string wanted = fmt::format(
        "{} {}", op,
        actual.kind == ScenarioValue::Kind::Text || op == "contains" ? engine::Json(expected).dump() : expected);
    if (!holds(actual, op, expected))
        throw ScenarioFailure(fmt::format("expected {} {}, actual {}", what, wanted, actual.shown()));
    print(fmt::format("ok line {}: {} {}", line.number, what, wanted));
}

// ---------------------------------------------------------------- built-in commands

namespace {

void splitFieldPath(const std::string& fieldPath, std::string& objectPath, std::string& kind, std::string& field) {
    const std::size_t slash = fieldPath.rfind('/');
    // The kind starts after the last slash and ends at the first dot after it, so object names may
    // contain dots. City/Car.1/Probe.total splits into City/Car.1, Probe and total.
    const std::size_t dot = fieldPath.find('.', slash == std::string::npos ? 0 : slash + 1);
    // Refuses a missing separator and an empty object path, kind or field.
    if (slash == std::string::npos || dot == std::string::npos || slash == 0 || dot == slash + 1 ||
        dot + 1 == fieldPath.size())
        throw ScenarioMalformed(fmt::format("'{}' is not OBJECT/Kind.field", fieldPath));
    objectPath = fieldPath.substr(0, slash);
    kind = fieldPath.substr(slash + 1, dot - slash - 1);
    field = fieldPath.substr(dot + 1);
}

engine::Json readField(ScenarioRunner& r, const std::string& fieldPath) {
    std::string path, kind, field;
    splitFieldPath(fieldPath, path, kind, field);
    engine::SceneObject& o = r.object(path);
    // Kind and field are looked up in the registry before the object's components, so a misspelt
    // name gets a different message from an object that merely lacks the component.
    const engine::ComponentInfo* info = r.session().registry().find(kind);
    if (!info) throw ScenarioFailure(fmt::format("no component kind '{}'", kind));
    const engine::FieldInfo* f = info->field(field);
    if (!f) throw ScenarioFailure(fmt::format("{} declares no field '{}'", kind, field));
    // Takes the first live component of that exact kind. Destroyed ones can still be in the list
    // and are passed over.
    for (const auto& c : o.components())
        if (!c->destroyed() && c->kind() == kind) return f->write(*c);
    throw ScenarioFailure(fmt::format("'{}' has no {}", o.path(), kind));
}

// ---------------------------------------------------------------- hash

// FNV-1a over the exact bits of every active rigid body's world position and rotation, in the
// world's search order: the same build and inputs give the same text, any drift a different one.
std::string poseHash(const engine::World& world) {
    std::vector<engine::Handle<physics::RigidBody>> bodies;
    world.findObjectsOfType(bodies);
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](float f) {
        std::uint32_t bits;
        // Copying the bits avoids rounding and is the defined way to view a float as an integer.
        // It also makes 0.0 and -0.0 hash differently, although they compare equal.
        std::memcpy(&bits, &f, sizeof bits);
        // Shifting takes the lowest byte first whatever the machine's byte order.
        for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFFu)) * 1099511628211ull;
    };
    for (const auto& body : bodies) {
        const engine::Transform& t = body->object().transform();
        const glm::vec3 p = t.position();
        const glm::quat q = t.rotation();
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) mix(f);
    }
    return fmt::format("{:016x} ({} bodies)", h, bodies.size());
}

std::string logText(engine::World& world) {
    std::string out;
    for (const auto& l : world.log().lines()) out.append(out.empty() ? "" : "\n").append(l.text);
    return out;
}

engine::PreferenceStore& storeOf(ScenarioRunner& r) {
    // A session may have no store; testing here lets the pref command and subjects use a plain
    // reference.
    if (!r.session().store()) throw ScenarioFailure("no preference store (use: store memory | store file PATH)");
    return *r.session().store();
}

void requireShown(const engine::Component& c, bool interactable, const char* what) {
    // click, toggle and slider come through here so that a script cannot operate a control that is
    // hidden, disabled or not interactable. The interactable flag is passed in because each
    // control type carries its own, outside Component.
    if (!c.object().activeInHierarchy())
        throw ScenarioFailure(
            fmt::format("the {} on '{}' is not shown (its object is inactive)", what, c.object().path()));
    if (!c.enabled()) throw ScenarioFailure(fmt::format("the {} on '{}' is disabled", what, c.object().path()));
    if (!interactable)
        throw ScenarioFailure(fmt::format("the {} on '{}' is not interactable", what, c.object().path()));
}

// The audio sources on the object itself, in order; a failure naming it when it has none.
std::vector<engine::AudioSource*> audioSourcesOf(ScenarioRunner& r, const std::string& path) {
    engine::SceneObject& o = r.object(path);
    std::vector<engine::AudioSource*> out;
    for (const auto& c : o.components())
        if (auto* s = dynamic_cast<engine::AudioSource*>(c.get()); s && !c->destroyed()) out.push_back(s);
    if (out.empty()) throw ScenarioFailure(fmt::format("'{}' has no AudioSource", o.path()));
    // Not empty at this point, which is why the pan subject may call front() unchecked.
    return out;
}

} // namespace

void ScenarioRunner::addBuiltIns() {
    // For each entry below, check enforces the argument counts before the lambda runs, so words up
    // to the minimum are indexed freely. A command finds its arguments from words[1] on, since
    // words[0] is its name; a subject gets its arguments alone, from a[0] on.
    addCommand("store", 1, 2, "store memory | store file PATH", [](ScenarioRunner& r, const ScenarioLine& l) {
        // The range of 1 to 2 arguments cannot tell store file without a path from store memory,
        // so both forms are matched exactly here.
        if (l.words[1] == "memory" && l.words.size() == 2)
            return r.session().setStore(std::make_unique<platform::MemoryStore>());
        if (l.words[1] != "file" || l.words.size() != 3)
            throw ScenarioMalformed("expected: store memory | store file PATH");
        // The store's warning callback keeps a reference to this log, which must therefore outlive
        // the store.
        engine::Log& log = r.world().log();
        r.session().setStore(std::make_unique<platform::SqliteStore>(
            l.words[2], [&log](const std::string& m) { log.warning(m); }, std::string(), &state::isIntegerKey));
    });
    addCommand("pref", 3, 3, "pref set KEY INT | pref setf KEY FLOAT", [](ScenarioRunner& r, const ScenarioLine& l) {
        if (l.words[1] == "set") return storeOf(r).writeInt(l.words[2], toInt(l.words[3], "the value"));
        if (l.words[1] == "setf") return storeOf(r).writeFloat(l.words[2], toFloat(l.words[3], "the value"));
        throw ScenarioMalformed("expected: pref set KEY INT | pref setf KEY FLOAT");
    });
    addCommand(
        "load", 1, 1, "load SCENE (a name, a build index or a scene file)",
        [](ScenarioRunner& r, const ScenarioLine& l) { r.session().loadNow(r.session().sceneEntry(l.words[1])); });
    addCommand("frames", 1, 1, "frames N", [](ScenarioRunner& r, const ScenarioLine& l) {
        const int n = toInt(l.words[1], "the number of frames");
        if (n < 0) throw ScenarioMalformed("the number of frames cannot be negative");
        for (int i = 0; i < n; ++i) r.session().frame();
    });
    addCommand("seconds", 1, 1, "seconds S", [](ScenarioRunner& r, const ScenarioLine& l) {
        const float s = toFloat(l.words[1], "the seconds");
        if (s < 0 || s > 24 * 3600) throw ScenarioMalformed("the seconds must be between 0 and a day");
        // Rounded to the nearest whole frame, so less than half a frame's time runs none. The
        // division is done in double to keep long times accurate.
        const long n = std::lround(static_cast<double>(s) / Session::kFrameTime);
        for (long i = 0; i < n; ++i) r.session().frame();
    });
    addCommand("axis", 2, 2, "axis NAME VALUE", [](ScenarioRunner& r, const ScenarioLine& l) {
        const float v = toFloat(l.words[2], "the axis value");
        // Two comparisons are enough because toFloat has already refused NaN, which would pass
        // both.
        if (v < -1 || v > 1) throw ScenarioMalformed("an axis value is between -1 and 1");
        r.world().input().setAxis(l.words[1], v);
    });
    addCommand("key", 1, 1, "key NAME (a letter, or back)", [](ScenarioRunner& r, const ScenarioLine& l) {
        std::string k = l.words[1];
        const bool letter = k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0]));
        if (!letter && k != "back") throw ScenarioMalformed(fmt::format("'{}' is not a key: a letter, or back", k));
        // Lowercased, so key R and key r press the same key.
        if (letter) k[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
        r.world().input().pressKey(k);
    });
    addCommand("click", 1, 1, "click OBJECT", [](ScenarioRunner& r, const ScenarioLine& l) {
        auto& b = r.component<ui::Button>(l.words[1], "Button");
        requireShown(b, b.interactable, "button");
        b.click();
    });
    addCommand("toggle", 2, 2, "toggle OBJECT on|off", [](ScenarioRunner& r, const ScenarioLine& l) {
        // Tested before the object is looked up, so a mistyped state is malformed even when the
        // object is missing too.
        if (l.words[2] != "on" && l.words[2] != "off") throw ScenarioMalformed("expected: toggle OBJECT on|off");
        auto& t = r.component<ui::Toggle>(l.words[1], "Toggle");
        requireShown(t, t.interactable, "toggle");
        t.setIsOn(l.words[2] == "on");
    });
    addCommand("slider", 2, 2, "slider OBJECT VALUE", [](ScenarioRunner& r, const ScenarioLine& l) {
        const float v = toFloat(l.words[2], "the slider value");
        auto& s = r.component<ui::Slider>(l.words[1], "Slider");
        requireShown(s, s.interactable, "slider");
        s.setValue(v);
    });
    addCommand("move", 4, 5, "move OBJECT X Y Z [YAW]", [](ScenarioRunner& r, const ScenarioLine& l) {
        const glm::vec3 p(toFloat(l.words[2], "X"), toFloat(l.words[3], "Y"), toFloat(l.words[4], "Z"));
        engine::SceneObject& o = r.object(l.words[1]);
        // Six words mean that YAW was given. It replaces the whole rotation, setting pitch and
        // roll to 0; without it the object keeps the rotation it has.
        if (l.words.size() == 6)
            o.transform().setPositionAndRotation(p, engine::quatFromEuler({0, toFloat(l.words[5], "YAW"), 0}));
        else o.transform().setPosition(p);
    });
    addCommand("print", 1, -1, "print WHAT ...", [](ScenarioRunner& r, const ScenarioLine& l) {
        const Words args = l.args();
        // print speed Car gives a line such as speed Car = 12.5.
        r.print(fmt::format("{} = {}", joinedWords(args, 0, args.size()), r.read(args).shown()));
    });
    // Three is the least for a subject without arguments, as in scene == City; check works out the
    // exact count from the subject.
    addCommand("expect", 3, -1, "expect WHAT ... OP VALUE",
               [](ScenarioRunner& r, const ScenarioLine& l) { r.expect(l); });
    addCommand("dump", 0, 0, "dump", [](ScenarioRunner& r, const ScenarioLine&) {
        r.print(dumpScene(r.world(), r.session().registry()).dump());
    });

    addSubject("pref", 1, "pref KEY",
               [](ScenarioRunner& r, const Words& a) { return ScenarioValue::ofNumber(storeOf(r).readInt(a[0])); });
    addSubject("preff", 1, "preff KEY",
               [](ScenarioRunner& r, const Words& a) { return ScenarioValue::ofNumber(storeOf(r).readFloat(a[0])); });
    addSubject("text", 1, "text OBJECT", [](ScenarioRunner& r, const Words& a) {
        return ScenarioValue::ofText(r.component<ui::TextLabel>(a[0], "TextLabel").text);
    });
    addSubject("active", 1, "active OBJECT", [](ScenarioRunner& r, const Words& a) {
        return ScenarioValue::ofBool(r.object(a[0]).activeInHierarchy());
    });
    addSubject("field", 1, "field OBJECT/Kind.field",
               [](ScenarioRunner& r, const Words& a) { return ScenarioValue::ofJson(readField(r, a[0])); });
    addSubject("position", 1, "position OBJECT", [](ScenarioRunner& r, const Words& a) {
        const glm::vec3 p = r.object(a[0]).transform().position();
        return ScenarioValue::ofJson(engine::Json::array({p.x, p.y, p.z}));
    });
    for (int axis = 0; axis < 3; ++axis) {
        // Indexing the literal picks the letter, giving position.x, position.y and position.z. The
        // lambda copies axis, as the loop variable is gone by the time it runs.
        const std::string name = std::string("position.") + "xyz"[axis];
        addSubject(name, 1, name + " OBJECT", [axis](ScenarioRunner& r, const Words& a) {
            return ScenarioValue::ofNumber(r.object(a[0]).transform().position()[axis]);
        });
    }
    addSubject("yaw", 1, "yaw OBJECT (degrees, 0..360)", [](ScenarioRunner& r, const Words& a) {
        return ScenarioValue::ofNumber(r.object(a[0]).transform().eulerAngles().y);
    });
    addSubject("speed", 1, "speed OBJECT (its drive controller's miles per hour)",
               [](ScenarioRunner& r, const Words& a) {
                   return ScenarioValue::ofNumber(
                       r.component<physics::DriveController>(a[0], "DriveController").currentSpeed());
               });
    addSubject("playing", 1, "playing OBJECT (one of its audio sources plays)", [](ScenarioRunner& r, const Words& a) {
        bool playing = false;
        for (engine::AudioSource* s : audioSourcesOf(r, a[0])) playing = playing || s->isPlaying();
        return ScenarioValue::ofBool(playing);
    });
    addSubject("volume", 1, "volume OBJECT (what reaches the speakers from its loudest playing source)",
               [](ScenarioRunner& r, const Words& a) {
                   // Stays 0 when none of the sources is playing, so silence can be tested as
                   // volume OBJECT == 0.
                   float loudest = 0.0f;
                   for (engine::AudioSource* s : audioSourcesOf(r, a[0]))
                       if (s->isPlaying()) loudest = std::max(loudest, s->outputVolume());
                   return ScenarioValue::ofNumber(loudest);
               });
    addSubject("pan", 1, "pan OBJECT (-1 left .. 1 right, of its first audio source)",
               [](ScenarioRunner& r, const Words& a) {
                   return ScenarioValue::ofNumber(audioSourcesOf(r, a[0]).front()->pan());
               });
    addSubject("scene", 0, "scene",
               [](ScenarioRunner& r, const Words&) { return ScenarioValue::ofText(r.world().scenes().activeName()); });
    addSubject("timescale", 0, "timescale",
               [](ScenarioRunner& r, const Words&) { return ScenarioValue::ofNumber(r.world().time().timeScale()); });
    addSubject("log", 0, "log",
               [](ScenarioRunner& r, const Words&) { return ScenarioValue::ofText(logText(r.world())); });
    addSubject("hash", 0, "hash (of every rigid body's pose)",
               [](ScenarioRunner& r, const Words&) { return ScenarioValue::ofText(poseHash(r.world())); });
}

// ---------------------------------------------------------------- dump

namespace {

engine::Json vec(const glm::vec3& v) { return engine::Json::array({v.x, v.y, v.z}); }

// Describes the object and, by recursion, the tree below it. Inactive objects are not filtered out
// here; active and activeInHierarchy tell whether the object itself or a parent is switched off.
engine::Json dumpObject(engine::SceneObject& o, const engine::ComponentRegistry& registry) {
    engine::Json j{{"name", o.name()},
                   {"path", o.path()},
                   {"tag", o.tag()},
                   {"layer", o.layer()},
                   {"active", o.activeSelf()},
                   {"activeInHierarchy", o.activeInHierarchy()},
                   {"position", vec(o.transform().position())},
                   {"rotation", vec(o.transform().eulerAngles())}};
    // The text key is present only for objects that have a label.
    if (auto label = o.getComponent<ui::TextLabel>()) j["text"] = label->text;
    engine::Json components = engine::Json::array();
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        engine::Json cj{{"type", std::string(c->kind())}, {"enabled", c->enabled()}};
        // A component the registry has no information on still gets an empty fields object, so a
        // reader can rely on the key.
        engine::Json fields = engine::Json::object();
        if (const engine::ComponentInfo* info = registry.infoFor(*c))
            for (const engine::FieldInfo& f : info->fields) fields[f.name] = f.write(*c);
        cj["fields"] = std::move(fields);
        components.push_back(std::move(cj));
    }
    j["components"] = std::move(components);
    engine::Json children = engine::Json::array();
    // Destroyed children can still hang under their parent, like destroyed components above, and
    // are left out.
    for (engine::SceneObject* child : o.children())
        if (!child->destroyed()) children.push_back(dumpObject(*child, registry));
    j["children"] = std::move(children);
    return j;
}

} // namespace

engine::Json dumpScene(engine::World& world, const engine::ComponentRegistry& registry) {
    engine::Json objects = engine::Json::array();
    // Each root brings its whole subtree, so the walk over roots covers the hierarchy below them.
    for (engine::SceneObject* root : world.roots()) objects.push_back(dumpObject(*root, registry));
    return {{"scene", world.scenes().activeName()}, {"objects", std::move(objects)}};
}

} // namespace app
