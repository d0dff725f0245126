// Scenes: the build list (index → scene), loads by name, by index or by file that replace the
// current scene at the start of a later frame, and the active scene's name. What a scene holds
// comes from a builder (the scene-file loader, or code in tests).
#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

struct SceneEntry {
    std::string name;
    std::string file; // empty for scenes built in code
};

// Refused scenes: the message names the file, where in it, and what was expected.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneManager {
public:
    // Reads and checks a scene, throwing SceneError when it is refused; the returned step then
    // creates its objects and cannot fail. So no half-loaded scene ever starts.
    using Instantiate = std::function<void(World&)>;
    using Prepare = std::function<Instantiate(const SceneEntry&)>;

    void setBuildList(std::vector<SceneEntry> list) { buildList_ = std::move(list); }
    const std::vector<SceneEntry>& buildList() const { return buildList_; }
    std::optional<SceneEntry> entry(std::string_view name) const;
    std::optional<SceneEntry> entry(int index) const;
    void setPrepare(Prepare prepare) { prepare_ = std::move(prepare); }
    const Prepare& prepare() const { return prepare_; }

    // Asynchronous: the switch happens at the start of the next frame. An unknown name or an
    // index out of range is logged and ignored.
    void load(std::string_view name);
    void load(int buildIndex);
    void load(const SceneEntry& entry);

    const std::string& activeName() const { return activeName_; }
    int activeIndex() const;
    bool switchPending() const { return pending_.has_value(); }

private:
    friend class World;
    explicit SceneManager(World& world) : world_(world) {}

    World& world_;
    std::vector<SceneEntry> buildList_;
    Prepare prepare_;
    std::optional<SceneEntry> pending_;
    std::string activeName_;
};

} // namespace engine
