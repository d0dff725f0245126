/*
 * Registers one command and two readable subjects with a scenario runner, each a small lambda
 * working on the runner's current session.
 */
#include "harness/frontend_commands.h"

namespace app {

void addFrontendCommands(ScenarioRunner& runner) {
    runner.addCommand("gui", 1, 1, "gui CAPTION (presses that immediate-mode button in the next frame)",
                      [](ScenarioRunner& r, const ScenarioLine& l) {
                          // words[0] is the command itself. The frame is run at once, so the press
                          // has its frame before the command returns.
                          r.session().gui().pressCaption(l.words[1]);
                          r.session().frame();
                      });
    runner.addSubject("links", 0, "links", [](ScenarioRunner& r, const Words&) {
        std::string text;
        // Newlines go only between links; none opened gives an empty text.
        for (const std::string& link : r.session().links().opened()) text += (text.empty() ? "" : "\n") + link;
        return ScenarioValue::ofText(text);
    });
    runner.addSubject("quit", 0, "quit", [](ScenarioRunner& r, const Words&) {
        return ScenarioValue::ofBool(r.session().app().quitRequested());
    });
}

} // namespace app
