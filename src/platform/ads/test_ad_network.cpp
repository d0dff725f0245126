// The test network's bookkeeping. One mutex guards the core and every ad's state; the thread picks
// due events under it, then runs the game's handlers with it released, so handlers may call back in.
// Ads keep the core alive, so a handle used after the network is gone does nothing instead of crashing.
#include "platform/ads/test_ad_network.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include "engine/error.h"
#include "platform/host.h"

namespace platform {

namespace {

// A load takes an ad from Idle to Loading, and its answer to Loaded or back to Idle. A full-screen
// ad then goes through Showing to Idle again; a banner has no show() and stays Loaded while it is
// on screen.
enum class LoadState { Idle, Loading, Loaded, Showing };

using Calls = std::vector<std::function<void()>>;

// Declared early because the core's events point at ads, while the ad classes need the finished
// core.
class TestAd;

} // namespace

namespace detail {

// The state shared by the network, its delivery thread and every ad: a simulated clock, the queue
// of coming events and the counters. It points back at ads only weakly, so ads and core do not
// keep each other alive.
struct AdNetworkCore {
    enum class EventType { LoadAnswer, ShowEnd, BannerClick };
    struct Event {
        // In simulated seconds, on the same clock as now.
        double at;
        // Filled in by schedule(); whatever the creator of the event puts here is overwritten.
        std::uint64_t seq;
        EventType type;
        AdKind kind;
        std::weak_ptr<TestAd> target;
        std::string failure; // LoadAnswer: empty when filled
        // ShowEnd only: the show this event ends, so that a late one cannot end the next show.
        std::uint64_t showId = 0;
        bool reward = false;
    };
    struct Showing {
        // Weak, so a handle dropped during its show does not live on because of it.
        std::weak_ptr<TestAd> ad;
        AdKind kind;
        std::string unitId;
        double endsAt;
        std::uint64_t id;
    };

    // Each kind draws from its own generator, so loads of one kind do not shift the results of
    // another. A config seed of 1 gives the seeds 1, 7920 and 15839.
    explicit AdNetworkCore(AdsConfig c) : config(std::move(c)) {
        for (AdKind kind : kAdKinds) rng[adKindIndex(kind)].seed(config.seed + 7919u * adKindIndex(kind));
    }

    mutable std::mutex mutex;
    // Wakes the delivery thread when an event is added, the clock is set or the network stops.
    // idleChanged goes the other way, to callers blocked in waitIdle.
    std::condition_variable wake;
    std::condition_variable idleChanged;
    AdsConfig config;
    std::array<std::mt19937, 3> rng;
    std::array<TestAdNetwork::KindCounts, 3> counts{};
    // Moves only through advanceTo, never with real time.
    double now = 0.0;
    bool stopping = false;
    // True while handlers run with the mutex released; without it the network would look idle in
    // the middle of a delivery.
    bool delivering = false;
    int initializations = 0;
    bool initialized = false;
    std::vector<Event> events;
    std::uint64_t nextSeq = 0;
    std::optional<Showing> showing;
    std::uint64_t nextShowId = 1;
    std::vector<std::weak_ptr<TestAd>> interstitials;
    std::vector<std::weak_ptr<TestAd>> banners;
    // Lets waitIdle recognise a call made from inside a handler.
    std::thread::id threadId;

    // Everything below is called with the mutex held.
    void schedule(Event e) {
        // The running number settles ties: events due at the same time are delivered in the order
        // they were scheduled.
        e.seq = nextSeq++;
        events.push_back(std::move(e));
        wake.notify_one();
    }
    // An event due exactly now counts, so a load with zero latency is answered without the clock
    // moving.
    bool hasDue() const {
        return std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.at <= now; });
    }
    // Needs a non-empty queue, and hasDue() true for the result to be due. With events at 2.0 (seq
    // 0), 1.0 (seq 3) and 1.0 (seq 2), it takes the one with seq 2.
    Event popEarliestDue() {
        auto it = std::min_element(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.at != b.at ? a.at < b.at : a.seq < b.seq;
        });
        Event e = std::move(*it);
        events.erase(it);
        return e;
    }
    // The generator gives 32-bit numbers, so the draw lies from 0 up to but not including 1: a
    // rate of 1 always fills and a rate of 0 never does. At 0.25, outputs below 1073741824 fill.
    // Each call uses up one number.
    bool drawFill(AdKind kind) {
        // Our own mapping of the generator's output, so a seed gives the same run everywhere.
        const double draw = static_cast<double>(rng[adKindIndex(kind)]()) / 4294967296.0;
        return draw < config.of(kind).fillRate;
    }
    // Events still in the future do not count; otherwise a wait would last until the clock was
    // moved.
    bool isIdle() const { return !delivering && !hasDue(); }

    void requestLoad(TestAd& ad, const std::string& unitId);
    void show(TestAd& ad);
    Calls deliver(const Event& e);
};

} // namespace detail

namespace {

using Core = detail::AdNetworkCore;

// The state every ad kind shares; guarded by the core's mutex.
class TestAd : public std::enable_shared_from_this<TestAd> {
public:
    TestAd(std::shared_ptr<Core> core, AdKind kind, std::string unitId)
        : core_(std::move(core)), kind_(kind), unitId_(std::move(unitId)) {}
    virtual ~TestAd() = default;

    AdKind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }
    // The rewarded video learns its unit id with each load; requestLoad sets it under the lock.
    void setUnitId(const std::string& id) { unitId_ = id; }
    LoadState state = LoadState::Idle;

    // Handlers to run, with the lock released, after the network answered or ended a show.
    virtual Calls loadAnswered(const std::string& failure) { return {}; }
    // reward is true only when a rewarded video ran to its end or was finished early with its
    // reward. The empty defaults here serve kinds that have no handlers for an event.
    virtual Calls showEnded(bool reward) { return {}; }
    virtual Calls clicked() { return {}; }

protected:
    std::shared_ptr<Core> core_;

private:
    AdKind kind_;
    std::string unitId_;
};

// Takes no handlers, so the game learns of the answer by asking isLoaded(). The rules about when a
// load or show counts are in the core.
class TestInterstitial final : public TestAd, public InterstitialAd {
public:
    using TestAd::TestAd;
    void load(const AdRequest&) override {
        std::lock_guard lock(core_->mutex);
        core_->requestLoad(*this, unitId());
    }
    bool isLoaded() const override {
        std::lock_guard lock(core_->mutex);
        return state == LoadState::Loaded;
    }
    void show() override {
        std::lock_guard lock(core_->mutex);
        core_->show(*this);
    }
};

class TestBanner final : public TestAd, public BannerView {
public:
    TestBanner(std::shared_ptr<Core> core, std::string unitId, AdSize size, AdPosition position)
        : TestAd(std::move(core), AdKind::Banner, std::move(unitId)), size(size), position(position) {}

    const AdSize size;
    const AdPosition position;
    // Set by hide() and cleared by the next filled load. The state stays Loaded meanwhile.
    bool hidden = false;
    // Never goes back to false: a destroyed banner takes no more loads or handlers.
    bool destroyed = false;

    // Reads guarded state without locking, so the caller must hold the core's mutex.
    bool visible() const { return !destroyed && !hidden && state == LoadState::Loaded; }

    void onLoaded(Handler h) override { subscribe(loaded_, std::move(h)); }
    void onFailedToLoad(FailedHandler h) override { subscribe(failed_, std::move(h)); }
    void onOpening(Handler h) override { subscribe(opening_, std::move(h)); }
    void onLeavingApplication(Handler h) override { subscribe(leaving_, std::move(h)); }

    void load(const AdRequest&) override {
        std::lock_guard lock(core_->mutex);
        // Returns before the core sees it, so a load on a destroyed banner is not even counted as
        // a request.
        if (destroyed) return;
        core_->requestLoad(*this, unitId());
    }
    void hide() override {
        std::lock_guard lock(core_->mutex);
        hidden = true;
    }
    void destroy() override {
        std::vector<Handler> a, b, c;
        std::vector<FailedHandler> d;
        {
            std::lock_guard lock(core_->mutex);
            destroyed = true;
            // A load answer still in the queue finds the banner no longer Loading and is dropped
            // by deliver().
            state = LoadState::Idle;
            a.swap(loaded_), b.swap(opening_), c.swap(leaving_), d.swap(failed_);
        }
        // The handlers die here, outside the lock: they may own things with destructors of their own.
    }

    // Runs under the lock and only collects the calls. Each holds its own copy of the handler and
    // a share of the banner, so a handler may drop or destroy the banner while the rest of the
    // batch still runs.
    Calls loadAnswered(const std::string& failure) override {
        auto self = std::static_pointer_cast<TestBanner>(shared_from_this());
        Calls calls;
        if (failure.empty()) {
            hidden = false; // a banner shows itself once it has loaded
            for (const auto& h : loaded_) calls.push_back([self, h] { h(*self, AdEventArgs{}); });
        } else {
            for (const auto& h : failed_)
                calls.push_back([self, h, failure] { h(*self, AdFailedToLoadArgs{failure}); });
        }
        return calls;
    }
    // All opening handlers come before the leaving ones, as the player first opens the ad and then
    // leaves the game.
    Calls clicked() override {
        auto self = std::static_pointer_cast<TestBanner>(shared_from_this());
        Calls calls;
        for (const auto& h : opening_) calls.push_back([self, h] { h(*self, AdEventArgs{}); });
        for (const auto& h : leaving_) calls.push_back([self, h] { h(*self, AdEventArgs{}); });
        return calls;
    }

private:
    template <class H>
    void subscribe(std::vector<H>& list, H h) {
        // Empty handlers are left out here because calling an empty std::function throws.
        std::lock_guard lock(core_->mutex);
        if (!destroyed && h) list.push_back(std::move(h));
    }
    std::vector<Handler> loaded_, opening_, leaving_;
    std::vector<FailedHandler> failed_;
};

// The network makes one of these and hands it out each time, so subscriptions from different
// callers gather on the same object.
class TestRewardedVideo final : public TestAd, public RewardedVideo {
public:
    explicit TestRewardedVideo(std::shared_ptr<Core> core) : TestAd(std::move(core), AdKind::Rewarded, "") {}

    void load(const AdRequest&, const std::string& adUnitId) override {
        std::lock_guard lock(core_->mutex);
        core_->requestLoad(*this, adUnitId);
    }
    bool isLoaded() const override {
        std::lock_guard lock(core_->mutex);
        return state == LoadState::Loaded;
    }
    void show() override {
        std::lock_guard lock(core_->mutex);
        core_->show(*this);
    }
    void onRewarded(RewardedHandler h) override {
        std::lock_guard lock(core_->mutex);
        // Once the network is stopping, no event would call the handler, and one added after
        // dropSubscriptions() would stay as long as this object.
        if (h && !core_->stopping) rewarded_.push_back(std::move(h));
    }
    void onClosed(ClosedHandler h) override {
        std::lock_guard lock(core_->mutex);
        if (h && !core_->stopping) closed_.push_back(std::move(h));
    }

    // The reward is paid before the closing is reported, so a closed handler can rely on it. A
    // video closed early runs the closed handlers alone.
    Calls showEnded(bool reward) override {
        auto self = std::static_pointer_cast<TestRewardedVideo>(shared_from_this());
        Calls calls;
        if (reward) {
            // Copied while the lock is held, as the calls run without it.
            const AdReward r{core_->config.rewardType, core_->config.rewardAmount};
            for (const auto& h : rewarded_) calls.push_back([self, h, r] { h(*self, r); });
        }
        for (const auto& h : closed_) calls.push_back([self, h] { h(*self, AdEventArgs{}); });
        return calls;
    }

    // The subscriptions own their subscribers; they go when the network goes.
    void dropSubscriptions() {
        // Declared outside the locked block so the handlers are destroyed after the mutex is
        // released; their destructors may call back into an ad.
        std::vector<RewardedHandler> r;
        std::vector<ClosedHandler> c;
        {
            std::lock_guard lock(core_->mutex);
            r.swap(rewarded_);
            c.swap(closed_);
        }
    }

private:
    std::vector<RewardedHandler> rewarded_;
    std::vector<ClosedHandler> closed_;
};

// Only the two full-screen kinds come here, since a banner has no show().
double showSeconds(const AdsConfig& c, AdKind kind) {
    return kind == AdKind::Rewarded ? c.rewardedWatchSeconds : c.interstitialShowSeconds;
}

// Run under the lock before each new ad is added, so the lists do not fill up with dropped
// handles.
void prune(std::vector<std::weak_ptr<TestAd>>& ads) {
    std::erase_if(ads, [](const std::weak_ptr<TestAd>& w) { return w.expired(); });
}

// Delivers the earliest due event, the lock let go while its handlers run.
void deliverEarliestDue(Core& core, std::unique_lock<std::mutex>& lock) {
    // Taken out of the queue before any handler runs, because handlers may add events and so move
    // the vector's contents.
    const Core::Event event = core.popEarliestDue();
    // Set before the unlock, so a waiter that gets the mutex while handlers run still sees work in
    // progress.
    core.delivering = true;
    Calls calls = core.deliver(event);
    lock.unlock();
    for (const auto& call : calls) call();
    calls.clear(); // release what the handlers captured before taking the lock again
    lock.lock();
    core.delivering = false;
}

// The thread keeps its own copy of the shared pointer, so the core outlives the loop.
void deliveryLoop(const std::shared_ptr<Core>& core) {
    std::unique_lock lock(core->mutex);
    for (;;) {
        // The condition is tested before sleeping, so an event that fell due before this point is
        // not missed.
        core->wake.wait(lock, [&] { return core->stopping || core->hasDue(); });
        // Stopping wins over events that are due; they are not delivered.
        if (core->stopping) break;
        deliverEarliestDue(*core, lock);
        // Waiters are told only when nothing more is due, not after each delivery.
        if (core->isIdle()) core->idleChanged.notify_all();
    }
    core->delivering = false;
    // Releases callers still blocked in waitIdle, whose condition also accepts stopping.
    core->idleChanged.notify_all();
}

// Where the game may not start threads there is no delivery thread: waitIdle delivers the events
// that are due, on the host's thread and in the order the thread would have delivered them.
void deliverDueHere(const std::shared_ptr<Core>& core) {
    // The queue is looked at again after each delivery, so an event that a handler schedules for
    // the present time is delivered in this same call.
    std::unique_lock lock(core->mutex);
    if (core->delivering) return; // from a handler: the delivery around it goes on afterwards
    while (!core->stopping && core->hasDue()) deliverEarliestDue(*core, lock);
}

} // namespace

void detail::AdNetworkCore::requestLoad(TestAd& ad, const std::string& unitId) {
    const AdKind kind = ad.kind();
    // Counted before the early returns, so ignored requests show up too. Filled and failed are
    // counted when the answer is delivered, so their sum can be smaller.
    ++counts[adKindIndex(kind)].loadRequests;
    if (stopping) return;
    // One ad at a time per object: a request while one is coming, loaded or showing changes nothing.
    if (ad.state != LoadState::Idle) return;
    ad.state = LoadState::Loading;
    ad.setUnitId(unitId);
    // The outcome is settled now and only told later, so a change of fill rate does not touch a
    // load already on its way.
    std::string failure;
    // The draw comes last: requests refused for another reason use up no random number and leave
    // the seeded sequence as it was.
    if (!initialized) failure = "SDK not initialised";
    else if (unitId != config.ids.unitId(kind)) failure = fmt::format("unknown ad unit id \"{}\"", unitId);
    else if (!drawFill(kind)) failure = "No fill";
    // With the clock at 10 and a latency of 1.5, the answer is due at 11.5. The event's weak
    // pointer does not keep a dropped ad alive.
    schedule({now + config.of(kind).latency, 0, EventType::LoadAnswer, kind, ad.weak_from_this(), failure});
}

void detail::AdNetworkCore::show(TestAd& ad) {
    // One full-screen ad at a time; the one asked for later stays loaded.
    if (stopping || ad.state != LoadState::Loaded || showing) return;
    ad.state = LoadState::Showing;
    ++counts[adKindIndex(ad.kind())].shows;
    // Fixed when the show starts: a rewarded video shown at 20 with 15 seconds to watch ends at
    // 35.
    const double endsAt = now + showSeconds(config, ad.kind());
    // Numbers start at 1, so an event left at the default showId of 0 matches no show.
    const std::uint64_t id = nextShowId++;
    showing = Showing{ad.weak_from_this(), ad.kind(), ad.unitId(), endsAt, id};
    // This is the natural end, which pays the reward if the kind has one. An early end is a second
    // event with the same id.
    schedule({endsAt, 0, EventType::ShowEnd, ad.kind(), ad.weak_from_this(), "", id, ad.kind() == AdKind::Rewarded});
}

// Called with the mutex held. Changes the state first and returns the handlers for the caller to
// run unlocked, so a handler that asks isLoaded() sees the new state.
Calls detail::AdNetworkCore::deliver(const Event& e) {
    switch (e.type) {
    case EventType::LoadAnswer: {
        auto& n = counts[adKindIndex(e.kind)];
        // Counted even if the ad is gone, as the network did answer.
        ++(e.failure.empty() ? n.filled : n.failed);
        auto ad = e.target.lock();
        if (!ad) return {};                             // the handle was dropped: nobody to tell
        if (ad->state != LoadState::Loading) return {}; // e.g. a banner destroyed meanwhile
        ad->state = e.failure.empty() ? LoadState::Loaded : LoadState::Idle;
        return ad->loadAnswered(e.failure);
    }
    case EventType::ShowEnd: {
        // The first end to arrive clears the show, and the later one finds none or a different id.
        // If show 1 was closed early and show 2 is up when the natural end of show 1 falls due, 1
        // does not match 2 and show 2 goes on.
        if (!showing || showing->id != e.showId) return {}; // already ended early
        auto ad = showing->ad.lock();
        // Cleared before looking at the ad, so a dropped handle still frees the screen for the
        // next one.
        showing.reset();
        if (!ad) return {};
        ad->state = LoadState::Idle;
        return ad->showEnded(e.reward);
    }
    case EventType::BannerClick: {
        auto ad = e.target.lock();
        // Tested again here because the banner may have been hidden or destroyed since the click
        // was queued. The cast holds because clickBanner, which queues these events, takes its
        // targets from the banner list.
        if (!ad || !static_cast<TestBanner&>(*ad).visible()) return {};
        return ad->clicked();
    }
    }
    return {};
}

TestAdNetwork::TestAdNetwork(AdsConfig config)
    : ids_(config.ids), core_(std::make_shared<detail::AdNetworkCore>(std::move(config))) {
    rewarded_ = std::make_shared<TestRewardedVideo>(core_);
    // Without a thread, events wait in the queue until waitIdle delivers them.
    if (!threadsAvailable()) return;
    thread_ = std::thread(deliveryLoop, core_);
    // waitIdle reads the id under this same mutex.
    std::lock_guard lock(core_->mutex);
    core_->threadId = thread_.get_id();
}

// The order matters: set the stop flag, wake the thread, join it, and only then drop the
// subscriptions, when no handler can be running on it. The network must be destroyed from outside
// its own handlers, since the join waits for them.
TestAdNetwork::~TestAdNetwork() {
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        core_->events.clear();
        core_->showing.reset();
    }
    core_->wake.notify_all();
    if (thread_.joinable()) thread_.join();
    std::static_pointer_cast<TestRewardedVideo>(rewarded_)->dropSubscriptions();
}

// A call with another app id is counted but does not initialise, nor does it undo an earlier
// success. Until one matches, every load that gets under way is answered with a failure.
void TestAdNetwork::initialize(const std::string& appId) {
    std::lock_guard lock(core_->mutex);
    ++core_->initializations;
    if (appId == core_->config.ids.appId) core_->initialized = true;
}

std::shared_ptr<RewardedVideo> TestAdNetwork::rewardedVideo() { return rewarded_; }

// The list holds the ad weakly, so the returned handle decides how long it lives. It must be made
// as a shared pointer, or the events' weak pointers to it would be empty.
std::shared_ptr<InterstitialAd> TestAdNetwork::createInterstitial(const std::string& adUnitId) {
    auto ad = std::make_shared<TestInterstitial>(core_, AdKind::Interstitial, adUnitId);
    std::lock_guard lock(core_->mutex);
    prune(core_->interstitials);
    core_->interstitials.push_back(ad);
    return ad;
}

std::shared_ptr<BannerView> TestAdNetwork::createBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
    auto ad = std::make_shared<TestBanner>(core_, adUnitId, size, position);
    std::lock_guard lock(core_->mutex);
    prune(core_->banners);
    // New banners go at the end; the searches below run backwards to meet the newest first.
    core_->banners.push_back(ad);
    return ad;
}

void TestAdNetwork::advanceTo(double seconds) {
    std::lock_guard lock(core_->mutex);
    // The clock never runs back: after 5, a call with 3 leaves it at 5. Infinite and NaN times are
    // ignored.
    if (std::isfinite(seconds) && seconds > core_->now) core_->now = seconds;
    core_->wake.notify_one();
}

double TestAdNetwork::now() const {
    std::lock_guard lock(core_->mutex);
    return core_->now;
}

// Returns once every due event is delivered and its handlers have finished, or the network is
// stopping. Events later than the clock are not waited for, so move the clock first.
void TestAdNetwork::waitIdle() {
    if (!threadsAvailable()) {
        deliverDueHere(core_);
        return;
    }
    std::unique_lock lock(core_->mutex);
    if (std::this_thread::get_id() == core_->threadId) return; // from a handler it would wait for itself
    core_->idleChanged.wait(lock, [&] { return core_->stopping || core_->isIdle(); });
}

bool TestAdNetwork::idle() const {
    std::lock_guard lock(core_->mutex);
    return core_->isIdle();
}

void TestAdNetwork::setFillRate(AdKind kind, double rate) {
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(rate >= 0.0 && rate <= 1.0))
        throw engine::EngineError(
            fmt::format("ads: fill rate of {} must be between 0 and 1, got {}", adKindName(kind), rate));
    std::lock_guard lock(core_->mutex);
    core_->config.of(kind).fillRate = rate;
}

// Applies to loads requested from now on; answers already queued keep their time.
void TestAdNetwork::setLatency(AdKind kind, double seconds) {
    if (!(seconds >= 0.0 && std::isfinite(seconds)))
        throw engine::EngineError(
            fmt::format("ads: latency of {} must be 0 seconds or more, got {}", adKindName(kind), seconds));
    std::lock_guard lock(core_->mutex);
    core_->config.of(kind).latency = seconds;
}

namespace {
// Queues an end for the present time instead of ending the show here, so the handlers run through
// the usual delivery. True means queued: the ad counts as showing until the event is delivered,
// and a second call before then also returns true, though its event will find the show gone.
bool endShown(Core& core, bool withReward) {
    std::lock_guard lock(core.mutex);
    if (!core.showing) return false;
    const bool reward = withReward && core.showing->kind == AdKind::Rewarded;
    core.schedule(
        {core.now, 0, Core::EventType::ShowEnd, core.showing->kind, core.showing->ad, "", core.showing->id, reward});
    return true;
}
} // namespace

// Pays the reward of a rewarded video as if it had been watched through; closeShown ends it
// without one.
bool TestAdNetwork::finishShown() { return endShown(*core_, true); }
bool TestAdNetwork::closeShown() { return endShown(*core_, false); }

// Clicks the newest visible banner. True means the click is queued; deliver() checks the banner
// once more before calling its handlers.
bool TestAdNetwork::clickBanner() {
    std::lock_guard lock(core_->mutex);
    for (auto it = core_->banners.rbegin(); it != core_->banners.rend(); ++it) {
        auto ad = it->lock();
        if (ad && static_cast<TestBanner&>(*ad).visible()) {
            core_->schedule({core_->now, 0, Core::EventType::BannerClick, AdKind::Banner, ad, ""});
            return true;
        }
    }
    return false;
}

std::optional<TestAdNetwork::ShownAd> TestAdNetwork::shown() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return std::nullopt;
    const auto& s = *core_->showing;
    // Between the clock passing the end and the event's delivery the difference is negative, so it
    // is held at 0: an end at 35 with the clock at 40 gives 0, not -5.
    return ShownAd{s.kind, s.unitId, std::max(0.0, s.endsAt - core_->now)};
}

// Searches in the same order as clickBanner, so the banner reported is the one a click would hit.
std::optional<TestAdNetwork::VisibleBanner> TestAdNetwork::visibleBanner() const {
    std::lock_guard lock(core_->mutex);
    for (auto it = core_->banners.rbegin(); it != core_->banners.rend(); ++it) {
        auto ad = it->lock();
        if (!ad) continue;
        const auto& b = static_cast<const TestBanner&>(*ad);
        if (b.visible()) return VisibleBanner{b.unitId(), b.size, b.position};
    }
    return std::nullopt;
}

TestAdNetwork::KindCounts TestAdNetwork::counts(AdKind kind) const {
    std::lock_guard lock(core_->mutex);
    return core_->counts[adKindIndex(kind)];
}

// Includes calls with an app id that did not match.
int TestAdNetwork::initializations() const {
    std::lock_guard lock(core_->mutex);
    return core_->initializations;
}

bool TestAdNetwork::initialized() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialized;
}

namespace {

const char* stateName(LoadState s) {
    switch (s) {
    case LoadState::Idle: return "none";
    case LoadState::Loading: return "loading";
    case LoadState::Loaded: return "loaded";
    case LoadState::Showing: return "showing";
    }
    return "?";
}

// Counts only the handles the game still holds; dropped ones may sit in the list until the next
// prune.
std::string interstitialState(const std::vector<std::weak_ptr<TestAd>>& ads) {
    int live = 0, loaded = 0;
    for (const auto& w : ads)
        if (auto ad = w.lock()) {
            ++live;
            loaded += ad->state == LoadState::Loaded;
        }
    return fmt::format("{} loaded of {} held", loaded, live);
}

// Reports the newest banner not destroyed, whatever its state. With an older one on screen and a
// newer one loading this says "loading", while visibleBanner still returns the older.
std::string bannerState(const std::vector<std::weak_ptr<TestAd>>& ads) {
    for (auto it = ads.rbegin(); it != ads.rend(); ++it) {
        auto ad = it->lock();
        if (!ad) continue;
        const auto& b = static_cast<const TestBanner&>(*ad);
        if (b.destroyed) continue;
        if (b.state == LoadState::Loaded) return b.hidden ? "hidden" : "visible";
        return stateName(b.state);
    }
    return "none";
}

} // namespace

// One lock covers the whole report, so its figures belong to the same moment. The helpers read the
// state directly, since isLoaded() and the other public calls would lock the same non-recursive
// mutex again.
std::string TestAdNetwork::describe() const {
    std::lock_guard lock(core_->mutex);
    const Core& c = *core_;
    std::string out = fmt::format("ads: {} (initialise calls: {}), clock {:.2f} s\n",
                                  c.initialized ? "initialised" : "not initialised", c.initializations, c.now);
    auto stats = [&](AdKind kind) {
        const auto& n = c.counts[adKindIndex(kind)];
        return fmt::format("loads {} ({} filled, {} failed), shows {}", n.loadRequests, n.filled, n.failed, n.shows);
    };
    out += fmt::format("interstitial: {}; {}\n", interstitialState(c.interstitials), stats(AdKind::Interstitial));
    out += fmt::format("banner: {}; {}\n", bannerState(c.banners), stats(AdKind::Banner));
    out += fmt::format("rewarded: {}; {}\n", stateName(std::static_pointer_cast<TestRewardedVideo>(rewarded_)->state),
                       stats(AdKind::Rewarded));
    if (c.showing)
        out += fmt::format("showing: {}, {:.2f} s left\n", adKindName(c.showing->kind),
                           std::max(0.0, c.showing->endsAt - c.now));
    else out += "showing: nothing\n";
    return out;
}

} // namespace platform
