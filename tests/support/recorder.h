// A component that writes every call it receives into a shared journal, for order tests.
#pragma once
#include <string>
#include <vector>

#include "engine/engine.h"

namespace testing_support {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
    CITYDRIVE_COMPONENT(Recorder)
public:
    Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    void wakeUp() override { note("wake"); }
    void start() override { note("start"); }
    void tick() override { note("tick"); }
    void physicsTick() override { note("physics"); }
    void triggerEnter(engine::Collider& other) override { note("enter " + other.object().name()); }
    void triggerStay(engine::Collider& other) override { note("stay " + other.object().name()); }
    void triggerExit(engine::Collider& other) override { note("exit " + other.object().name()); }
    void onDestroy() override { note("destroy"); }

    bool recordTicks = true;
    bool recordPhysics = true;

private:
    void note(const std::string& call) {
        if ((call == "tick" && !recordTicks) || (call == "physics" && !recordPhysics)) return;
        journal_.push_back(label_ + ":" + call);
    }
    Journal& journal_;
    std::string label_;
};

// Every entry of the journal that starts with the prefix, in order.
inline std::vector<std::string> entries(const Journal& j, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : j)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

} // namespace testing_support
