// Editor-style drawing: gizmo lines and spheres and debug lines, gathered each frame. The window
// shows them on a debug key; headless, tests read the lists. Gizmos that cost something to build
// every frame ask shown() first: only the window's debug key (or a test) switches it on.
#pragma once
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class DebugDraw {
public:
    // The sensor lines of a city's traffic fit from the first frame, so none grows mid-play.
    static constexpr std::size_t kReservedLines = 1024;
    DebugDraw() { lines_.reserve(kReservedLines); }

    struct Line {
        glm::vec3 from, to;
        glm::vec4 colour;
    };
    struct Sphere {
        glm::vec3 centre;
        float radius;
        glm::vec4 colour;
    };

    void line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour = {1, 1, 1, 1}) {
        lines_.push_back({from, to, colour});
    }
    void ray(const glm::vec3& origin, const glm::vec3& dir, const glm::vec4& colour = {1, 1, 1, 1}) {
        line(origin, origin + dir, colour);
    }
    void sphere(const glm::vec3& centre, float radius, const glm::vec4& colour = {1, 1, 1, 1}) {
        spheres_.push_back({centre, radius, colour});
    }

    bool shown() const { return shown_; }
    void setShown(bool on) { shown_ = on; }

    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Sphere>& spheres() const { return spheres_; }
    void clear() {
        lines_.clear();
        spheres_.clear();
    }

private:
    std::vector<Line> lines_;
    std::vector<Sphere> spheres_;
    bool shown_ = false;
};

} // namespace engine
