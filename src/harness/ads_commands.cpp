/*
 * Registers the script command that drives the test ad network and the subject that reports its
 * state as text. The command's first word picks the action; an unknown action or kind, or a
 * missing network, ends in a ScenarioFailure. After a successful action the handler waits for the
 * network to go idle, so the next script line sees the results.
 */
#include "harness/ads_commands.h"

#include "platform/ads/ad_kind.h"

namespace app {

namespace {

platform::TestAdNetwork& network(ScenarioRunner& r) {
    platform::TestAdNetwork* ads = r.session().ads();
    if (!ads) throw ScenarioFailure("this run has no ad network (content/config/ads.json is missing)");
    return *ads;
}

platform::AdKind kindOf(const std::string& word) {
    if (auto kind = platform::parseAdKind(word)) return *kind;
    throw ScenarioFailure("unknown ad kind '" + word + "' (interstitial, banner or rewarded)");
}

// Lets the network deliver what the change causes before the script goes on.
void settle(ScenarioRunner& r) { network(r).waitIdle(); }

} // namespace

void addAdsCommands(ScenarioRunner& runner) {
    runner.addCommand("ads", 1, 3, "ads fill KIND RATE | ads latency KIND SECONDS | ads finish | ads close",
                      [](ScenarioRunner& r, const ScenarioLine& l) {
                          const Words a = l.args();
                          // Fetched before the words are looked at, so without a network even a
                          // misspelt action reports the missing network.
                          platform::TestAdNetwork& net = network(r);
                          // The word count is checked together with the action, so "ads fill
                          // banner" without a rate falls through to the usage message instead of
                          // reading a[2].
                          if (a[0] == "fill" && a.size() == 3) {
                              net.setFillRate(kindOf(a[1]), ScenarioRunner::toFloat(a[2], "fill rate"));
                          } else if (a[0] == "latency" && a.size() == 3) {
                              net.setLatency(kindOf(a[1]), ScenarioRunner::toFloat(a[2], "latency"));
                          } else if (a[0] == "finish" && a.size() == 1) {
                              if (!net.finishShown()) throw ScenarioFailure("ads finish: no ad is being shown");
                          } else if (a[0] == "close" && a.size() == 1) {
                              if (!net.closeShown()) throw ScenarioFailure("ads close: no ad is being shown");
                          } else {
                              throw ScenarioFailure(
                                  "usage: ads fill KIND RATE | ads latency KIND SECONDS | ads finish | ads close");
                          }
                          settle(r);
                      });
    runner.addSubject("ads", 0, "ads",
                      [](ScenarioRunner& r, const Words&) { return ScenarioValue::ofText(network(r).describe()); });
}

} // namespace app
