#include "harness/demo_player.h"

#include <limits>
#include <ostream>
#include <vector>

#include <fmt/format.h>

#include "frontend/Votar.h"
#include "missions/mission_controller.h"
#include "missions/Objetivos.h"
#include "platform/ads/test_ad_network.h"
#include "state/save_keys.h"
#include "ui/button.h"

namespace app {

namespace {

glm::vec2 flatPosition(const engine::SceneObject& o) {
    const glm::vec3 p = o.transform().position();
    return {p.x, p.z};
}

bool isZone(const MissionController& c) { return !c.object().getComponent<Objetivos>(); }

// The panel's button bound to the operation, searched among its active descendants.
engine::Handle<ui::Button> buttonCalling(engine::SceneObject& panel, std::string_view call) {
    std::vector<engine::SceneObject*> open{&panel};
    while (!open.empty()) {
        engine::SceneObject* o = open.back();
        open.pop_back();
        if (auto b = o->getComponent<ui::Button>(); b && b->clickable())
            for (const engine::Binding& binding : b->onClick)
                if (binding.call == call) return b;
        for (engine::SceneObject* child : o->children())
            if (child->activeInHierarchy()) open.push_back(child);
    }
    return {};
}

} // namespace

DemoPlayer::DemoPlayer(engine::World& world, std::filesystem::path scenes, platform::TestAdNetwork* ads,
                       std::ostream& out)
    : world_(world), scenes_(std::move(scenes)), ads_(ads), out_(out) {}

const navigation::RoadGraph* DemoPlayer::graph() {
    const std::string& scene = world_.scenes().activeName();
    if (scene != graphScene_) {
        graphScene_ = scene;
        noGraph_ = false;
        try {
            graph_ = navigation::RoadGraph::forScene(scenes_, scene);
        } catch (const navigation::RoadGraphError& e) {
            graph_.reset();
            report(std::string("no streets to drive: ") + e.what());
        }
        if (!graph_) {
            noGraph_ = true;
            report(fmt::format("the scene '{}' has no road graph; the demo plays the city", scene));
        }
        // A new scene: nothing held from the old one is any use.
        goal_ = Goal::ChooseMission;
        leg_.reset();
        mission_ = {};
        failures_.clear();
    }
    return graph_ ? &*graph_ : nullptr;
}

void DemoPlayer::setAxes(Axes a) {
    world_.input().setAxis(engine::kHorizontalAxis, a.horizontal);
    world_.input().setAxis(engine::kVerticalAxis, a.vertical);
}

void DemoPlayer::report(const std::string& line) { world_.log().info("demo: " + line); }

void DemoPlayer::beforeFrame(float dt) {
    // The game stands still under a full-screen ad, in any scene; a player closes it first.
    if (closeAdAfterAWhile(dt)) return;
    if (!graph()) return;
    sinceRestart_ += dt;
    setAxes({});
    // And under the rating panel.
    if (answerRatingPrompt(dt)) return;
    // Paused (the pause menu): nothing moves, and no time passes for the drive either.
    dt *= world_.time().timeScale();
    if (dt <= 0) return;
    switch (goal_) {
    case Goal::ChooseMission: chooseMission(); break;
    case Goal::ToZone:
    case Goal::ToObjective: driveLeg(dt); break;
    case Goal::Accept: pressAccept(dt); break;
    case Goal::AwaitResult: awaitResult(dt); break;
    case Goal::Restart: restartCity(); break;
    }
}

// "Later": the prompt comes back at the next count, as it would for a player who says no.
bool DemoPlayer::answerRatingPrompt(float dt) {
    auto vote = world_.findObjectOfType<Votar>();
    if (!vote) {
        promptShown_ = 0;
        return false;
    }
    promptShown_ += dt; // read for a moment first
    if (promptShown_ < kPromptReadFor) return true;
    promptShown_ = 0;
    if (auto later = buttonCalling(vote->object(), "No")) {
        later->click();
        report("rating prompt answered later");
    } else if (auto close = buttonCalling(vote->object(), "DesactivarGracias")) {
        close->click();
    }
    return true;
}

bool DemoPlayer::closeAdAfterAWhile(float dt) {
    // The network comes with the content, which may be read after the demo is made.
    if (!ads_) ads_ = dynamic_cast<platform::TestAdNetwork*>(world_.findService<platform::AdsSdk>());
    if (!ads_) return false;
    const auto shown = ads_->shown();
    if (!shown) {
        adShown_ = 0;
        return false;
    }
    // Shown for a moment, then closed with its close button.
    adShown_ += dt;
    if (adShown_ >= kAdWatchedFor) {
        ads_->closeShown();
        report(fmt::format("closed the full-screen ad after {:.1f} s", adShown_));
        adShown_ = 0;
    }
    return true;
}

void DemoPlayer::chooseMission() {
    auto player = world_.findWithTag("Player");
    if (!player) return;
    const glm::vec2 here = flatPosition(*player);
    std::vector<engine::Handle<MissionController>> controllers;
    world_.findObjectsOfType(controllers);
    engine::Handle<MissionController> nearest;
    float best = std::numeric_limits<float>::max();
    bool anyOpen = false;
    for (const auto& c : controllers) {
        if (!isZone(*c)) continue;
        if (c->misionaceptada) { // taken already (a restart of the demo in the middle of one)
            nearest = c;
            break;
        }
        if (world_.prefs().readInt(state::missionKey(c->NumeroDeLaMision)) == 1) continue;
        anyOpen = true;
        if (failures_[c->object().name()] >= kTriesPerZone) continue;
        const float d = glm::distance(here, flatPosition(c->object()));
        if (d < best) {
            best = d;
            nearest = c;
        }
    }
    if (!nearest) {
        // Every mission done: start again, though not over and over when the city will not come back.
        if (!anyOpen && sinceRestart_ > kRestartEvery) goal_ = Goal::Restart;
        return;
    }
    mission_ = nearest;
    missionTime_ = 0;
    objectivesDone_ = 0;
    if (mission_->misionaceptada) {
        nextObjective();
        return;
    }
    report(fmt::format("to mission {} ({})", mission_->NumeroDeLaMision, mission_->object().name()));
    startLeg(mission_->object());
    goal_ = Goal::ToZone;
}

void DemoPlayer::startLeg(engine::SceneObject& target) {
    try {
        leg_.emplace(world_, *graph_, engine::Handle<engine::SceneObject>(&target), kLegLimit);
    } catch (const AutopilotError& e) {
        leg_.reset();
        giveUp(e.what());
    }
}

void DemoPlayer::driveLeg(float dt) {
    missionTime_ += dt;
    if (!leg_) {
        goal_ = Goal::ChooseMission;
        return;
    }
    const Axes a = leg_->next(dt);
    switch (leg_->state()) {
    case AutopilotLeg::State::Driving: setAxes(a); return;
    case AutopilotLeg::State::Failed: {
        const std::string why = leg_->failure();
        leg_.reset();
        if (goal_ == Goal::ToObjective && mission_ && mission_->misionaceptada) {
            // Out of time or off the road: the mission's own countdown decides.
            report("lost the way: " + why);
            goal_ = Goal::AwaitResult;
            return;
        }
        giveUp(why);
        return;
    }
    case AutopilotLeg::State::Arrived:
        leg_.reset();
        if (goal_ == Goal::ToZone) {
            goal_ = Goal::Accept;
            waited_ = 0;
        } else {
            ++objectivesDone_;
            nextObjective();
        }
        return;
    }
}

void DemoPlayer::pressAccept(float dt) {
    missionTime_ += dt;
    if (!mission_) {
        goal_ = Goal::ChooseMission;
        return;
    }
    // The zone shows its button while the car stands in it.
    if (mission_->Boton && mission_->Boton->clickable()) {
        mission_->Boton->click();
        if (mission_->misionaceptada) {
            report(fmt::format("accepted mission {}: \"{}\"", mission_->NumeroDeLaMision, mission_->Descripcion));
            missionTime_ = 0;
            nextObjective();
            return;
        }
    }
    waited_ += dt;
    if (waited_ >= kButtonWait) giveUp("the accept button did not come up");
}

void DemoPlayer::nextObjective() {
    if (!mission_) {
        goal_ = Goal::ChooseMission;
        return;
    }
    engine::SceneObject* target = nullptr;
    if (objectivesDone_ == 0 && mission_->objetivo) target = mission_->objetivo.get();
    else if (objectivesDone_ == 1 && mission_->_SegundaMision && !mission_->_SegundaMision->completado)
        target = &mission_->_SegundaMision->object();
    if (!target) {
        goal_ = Goal::AwaitResult;
        waited_ = 0;
        return;
    }
    if (!target->activeInHierarchy()) { // the second objective comes up once the first is reached
        goal_ = Goal::AwaitResult;
        waited_ = 0;
        return;
    }
    startLeg(*target);
    goal_ = Goal::ToObjective;
}

void DemoPlayer::awaitResult(float dt) {
    missionTime_ += dt;
    if (!mission_) {
        goal_ = Goal::ChooseMission;
        return;
    }
    const int number = mission_->NumeroDeLaMision;
    if (mission_->misionaceptada) {
        // A second objective that is not up yet, or the countdown running out after a lost way.
        if (objectivesDone_ == 1 && mission_->_SegundaMision &&
            mission_->_SegundaMision->object().activeInHierarchy() && !mission_->_SegundaMision->completado) {
            nextObjective();
        }
        return;
    }
    if (world_.prefs().readInt(state::missionKey(number)) == 1) {
        ++completed_;
        report(fmt::format("mission {} completed in {:.1f} s ({} in all)", number, missionTime_, completed_));
        // Line by line: a run killed half-way keeps the lines of the missions it completed.
        out_ << fmt::format("demo: mission {} completed in {:.1f} s\n", number, missionTime_) << std::flush;
    } else {
        ++failed_;
        ++failures_[mission_->object().name()];
        report(fmt::format("mission {} failed", number));
    }
    mission_ = {};
    goal_ = Goal::ChooseMission;
}

void DemoPlayer::giveUp(const std::string& why) {
    report("gave up: " + why);
    if (mission_) ++failures_[mission_->object().name()];
    leg_.reset();
    mission_ = {};
    goal_ = Goal::ChooseMission;
}

// Every mission recorded: the "v" key clears the records, and the city starts again with every
// zone back.
void DemoPlayer::restartCity() {
    switch (restartStep_++) {
    case 0:
        sinceRestart_ = 0;
        report("every mission done: clearing the records and starting the city again");
        world_.input().pressKey("v");
        break;
    case 1: world_.scenes().load(world_.scenes().activeName()); break;
    default:
        // The switch happens at the start of a frame; the new city's zones are in after it.
        if (restartStep_ > 3) {
            restartStep_ = 0;
            graphScene_.clear();
        }
        break;
    }
}

} // namespace app
