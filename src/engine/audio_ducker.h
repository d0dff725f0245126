// Makes room: lowers its object's audio source (the music) by `depth` dB while any of the listed
// sources plays (a mission's sting, the coins, a crash), quickly, and brings it back over
// `release` seconds once they are done.
#pragma once
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"

namespace engine {

class AudioDucker : public Component {
    CITYDRIVE_COMPONENT(AudioDucker)
public:
    std::vector<Handle<AudioSource>> sources;
    float depth = 5.0f;   // dB
    float attack = 0.08f; // seconds to go down
    float release = 1.0f; // seconds to come back

    float currentDepth() const { return ducked_; } // dB taken away now

    void start() override;
    void tick() override;

    static void describe(ComponentType<AudioDucker>& t) {
        t.field("sources", &AudioDucker::sources)
            .field("depth", &AudioDucker::depth)
            .atLeast(0)
            .field("attack", &AudioDucker::attack)
            .atLeast(0)
            .field("release", &AudioDucker::release)
            .atLeast(0);
    }

private:
    bool anyPlaying() const;
    Handle<AudioSource> own_;
    float ducked_ = 0.0f;
};

} // namespace engine
