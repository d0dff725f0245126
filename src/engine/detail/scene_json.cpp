#include "engine/detail/scene_json.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/content_file.h"
#include "engine/edit_distance.h"
#include "engine/plain_file.h"
#include "engine/printable_text.h"
#include "engine/json_message.h"

namespace engine::scene_file {

namespace {

// JSON keeps the last of two equal keys and drops the other without a word; a scene author would
// never see which value counted. This finds the first such key and where it is, and the first value
// nested past kMaxJsonDepth (copying or printing such a value would recurse through the stack).
class ShapeChecker : public nlohmann::json_sax<Json> {
public:
    std::string duplicate; // the JSON pointer of the repeated key, once found
    std::string tooDeep;   // the JSON pointer of the first value nested too deep, once found

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        value();
        if (frames_.size() >= kMaxJsonDepth) return refuseDepth();
        frames_.push_back({true, {}, ""});
        return true;
    }
    bool key(string_t& k) override {
        Frame& f = frames_.back();
        f.current = k;
        if (!f.keys.insert(k).second) {
            for (const Frame& fr : frames_) duplicate += "/" + Place::escape(fr.current);
            return false;
        }
        return true;
    }
    bool end_object() override { return pop(); }
    bool start_array(std::size_t) override {
        value();
        if (frames_.size() >= kMaxJsonDepth) return refuseDepth();
        frames_.push_back({false, {}, ""});
        return true;
    }
    bool end_array() override { return pop(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string current;
        std::size_t next = 0;
    };
    bool value() {
        if (!frames_.empty() && !frames_.back().object) frames_.back().current = std::to_string(frames_.back().next++);
        return true;
    }
    bool pop() {
        frames_.pop_back();
        return true;
    }
    bool refuseDepth() {
        for (const Frame& fr : frames_) tooDeep += "/" + Place::escape(fr.current);
        return false;
    }
    std::vector<Frame> frames_;
};

} // namespace

[[noreturn]] void refuse(const Place& at, const std::string& what) {
    // A name from the file may hold a NUL, which would cut the message short.
    if (at.pointer.empty()) throw SceneError(printable(fmt::format("{}: {}", *at.file, what)));
    throw SceneError(printable(fmt::format("{}: {}: {}", *at.file, at.pointer, what)));
}

std::string displayPath(const std::filesystem::path& p) { return p.lexically_normal().generic_string(); }

Json readJsonFile(const std::filesystem::path& path) {
    FileBytes file = readPlainFile(path, kMaxSceneFileBytes);
    if (file.missing) throw SceneError(fmt::format("{}: cannot be read (no such file)", displayPath(path)));
    if (!file.problem.empty()) throw SceneError(fmt::format("{}: {}", displayPath(path), file.problem));
    const std::string& text = file.bytes;
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) { // a syntax error, or a number too large to hold
        throw SceneError(fmt::format("{}: not valid JSON: {}", displayPath(path), jsonParseMessage(e)));
    }
    ShapeChecker shape;
    Json::sax_parse(text, &shape);
    if (!shape.tooDeep.empty())
        throw SceneError(
            fmt::format("{}: {}: nested deeper than {} levels of arrays and objects; content never needs that",
                        displayPath(path), shape.tooDeep, kMaxJsonDepth));
    if (!shape.duplicate.empty())
        throw SceneError(fmt::format("{}: {}: this key is given twice in the same object; keep one", displayPath(path),
                                     shape.duplicate));
    return j;
}

bool staysInside(const std::string& name) {
    const std::filesystem::path p(name);
    if (name.empty() || p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::string closest(std::string_view wrong, const std::vector<std::string>& names) {
    std::string best;
    std::size_t bestDistance = 3; // further than this is no useful hint
    for (const std::string& n : names)
        if (std::size_t d = editDistance(wrong, n); d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    return best;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

} // namespace engine::scene_file
