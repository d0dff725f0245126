// The demo (`citydrive --demo`): the autopilot plays the city by itself the way a player would,
// through the touch axes and the buttons: it drives to the nearest open mission zone, presses the
// zone's accept button, drives to the objective (and the second one), then on to the next mission.
// It answers the rating prompt "later" and closes a full-screen ad after a moment; once every
// mission is done it clears the records with the "v" key and starts the city again.
#pragma once
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "harness/autopilot.h"
#include "navigation/road_graph.h"
#include "engine/engine.h"

class MissionController;

namespace platform {
class TestAdNetwork;
}

namespace app {

class DemoPlayer {
public:
    // `scenes` is the folder of the road graphs; `ads` may be null (the world's ad network is then
    // used once there is one); `out` gets a line per mission completed, the
    // log every step.
    DemoPlayer(engine::World& world, std::filesystem::path scenes, platform::TestAdNetwork* ads, std::ostream& out);

    // Before each frame of dt seconds: sets the touch axes and presses what a player would press.
    void beforeFrame(float dt);

    int missionsCompleted() const { return completed_; }
    int missionsFailed() const { return failed_; }

    static constexpr float kAdWatchedFor = 2.0f;  // seconds a full-screen ad stays before the close
    static constexpr float kPromptReadFor = 1.5f; // seconds the rating prompt stays before "Later"
    static constexpr float kButtonWait = 3.0f;    // seconds standing in a zone for its button
    static constexpr int kTriesPerZone = 2;       // failures before a zone is left alone
    static constexpr float kLegLimit = 240.0f;    // seconds for one drive
    static constexpr float kRestartEvery = 10.0f; // seconds at least between two starts of the city

private:
    enum class Goal { ChooseMission, ToZone, Accept, ToObjective, AwaitResult, Restart };

    const navigation::RoadGraph* graph();
    void setAxes(Axes a);
    bool answerRatingPrompt(float dt);
    bool closeAdAfterAWhile(float dt);
    void chooseMission();
    void driveLeg(float dt);
    void pressAccept(float dt);
    void nextObjective();
    void awaitResult(float dt);
    void restartCity();
    void startLeg(engine::SceneObject& target);
    void giveUp(const std::string& why);
    void report(const std::string& line);

    engine::World& world_;
    std::filesystem::path scenes_;
    platform::TestAdNetwork* ads_;
    std::ostream& out_;
    std::optional<navigation::RoadGraph> graph_;
    std::string graphScene_;
    bool noGraph_ = false;

    Goal goal_ = Goal::ChooseMission;
    engine::Handle<MissionController> mission_;
    std::optional<AutopilotLeg> leg_;
    std::map<std::string, int> failures_; // by zone name, for this visit of the city
    float waited_ = 0, adShown_ = 0, promptShown_ = 0, missionTime_ = 0;
    float sinceRestart_ = kRestartEvery + 1; // the first start may come at once
    int completed_ = 0, failed_ = 0, objectivesDone_ = 0, restartStep_ = 0;
};

} // namespace app
