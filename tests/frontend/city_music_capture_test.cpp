// The city's music as the sound device plays it, captured through SDL's disk audio driver: one
// track follows another with no more than half a second of silence between them, even when a
// frame took over a second while the first one played (a hitch, a browser tab in the background:
// the game's clock then falls behind the device's, as the frame time is clamped).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

#include "backends/audio/mixer_audio.h"
#include "engine/clip_length.h"
#include "frontend/Musica2Ciudad.h"
#include "support/capture_measures.h"
#include "support/frontend_world.h"

namespace fs = std::filesystem;

namespace {

// A 16-bit mono WAV of a tone, faded in and out over 10 ms.
void writeTone(const fs::path& file, double hz, double seconds) {
    constexpr int kRate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts every byte after itself: 4 for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, so 36, plus two bytes a sample.
    out.write("RIFF", 4), u32(36 + 2 * frames), out.write("WAVEfmt ", 8);
    // In order: a 16-byte format chunk, PCM, one channel, samples a second, bytes a second, bytes
    // a sample, bits a sample. The rate and width must agree with the loop below, or the tone
    // would last longer or shorter than asked.
    u32(16), u16(1), u16(1), u32(kRate), u32(2 * kRate), u16(2), u16(16);
    out.write("data", 4), u32(2 * frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The ramp is 220.5 samples long: sample 0 is silent, sample 110 is at about half, and the
        // last one is at 1/220.5. Without it the tone would begin and end with a click.
        const double fade = std::min({1.0, i / (0.01 * kRate), (frames - i) / (0.01 * kRate)});
        // The value goes through a signed 16-bit integer first, since converting a negative double
        // straight to an unsigned type is undefined.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * fade * std::sin(2 * M_PI * hz * i / kRate))));
    }
}

// Sets a variable for the length of a scope. The destructor unsets it and does not bring back an
// earlier value; only the name's pointer is kept, so it must outlive the object, as a literal
// does.
struct EnvVar {
    const char* name;
    EnvVar(const char* n, const std::string& value) : name(n) { ::setenv(n, value.c_str(), 1); }
    ~EnvVar() { ::unsetenv(name); }
};

} // namespace

TEST(CityMusicCapture, TheNextTrackStartsWithinHalfASecondOfTheLastOneEndingEvenAfterALongFrame) {
    const fs::path dir = fs::temp_directory_path() / ("citydrive-music-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    constexpr double kTrackSeconds = 1.5, kStallSeconds = 1.2;
    writeTone(dir / "pista_a.wav", 440.0, kTrackSeconds);
    writeTone(dir / "pista_b.wav", 554.0, kTrackSeconds);
    const fs::path file = dir / "capture.raw";

    testing_frontend::FrontendWorld g;
    engine::AssetCatalogue assets;
    for (const char* name : {"pista_a", "pista_b"}) {
        const fs::path clip = dir / (std::string(name) + ".wav");
        assets.add(engine::AssetKind::AudioClip, name, clip);
        g.clips.add(name, engine::clipSeconds(clip).value_or(0.0f));
    }
    std::unique_ptr<platform::MixerAudio> audio;
    {
        // Both must be set before the device is opened, as SDL looks for its driver and output
        // file then.
        EnvVar driver("SDL_AUDIODRIVER", "disk"), out("SDL_DISKAUDIOFILE", file.string());
        std::string why;
        audio = platform::MixerAudio::open(assets, g.world.log(), &why);
        if (!audio) GTEST_SKIP() << "no disk audio driver: " << why;
        g.world.provide<engine::AudioOutput>(*audio);
        engine::AudioSource* source = nullptr;
        g.load("Ciudad", [&](engine::World& w) {
            auto& o = w.createObject("MusicaCiudad");
            source = &o.addComponent<engine::AudioSource>();
            auto& player = o.addComponent<Musica2Ciudad>();
            for (int i = 0; i < Musica2Ciudad::kPistas; ++i) player.Musica2.push_back({i % 2 ? "pista_b" : "pista_a"});
        });

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        // The world gets the real time since the last call, so the long sleep below reaches it as
        // one long frame.
        const auto frame = [&] {
            const auto now = Clock::now();
            g.world.frame(std::chrono::duration<float>(now - last).count());
            last = now;
            audio->update(g.world);
        };
        std::optional<Clock::time_point> firstStarted, secondStarted;
        bool stalled = false;
        // Runs on for 400 ms after the second track starts, so that the capture holds enough of it
        // to be measured.
        while (!secondStarted || Clock::now() - *secondStarted < std::chrono::milliseconds(400)) {
            frame();
            if (!firstStarted && source->oneShotCount() == 1) firstStarted = Clock::now();
            if (!secondStarted && source->oneShotCount() == 2) secondStarted = Clock::now();
            // The stall begins 0.3 s into the first track and lasts 1.2 s, so it ends about when
            // the 1.5 s track runs out on the device.
            if (firstStarted && !stalled && Clock::now() - *firstStarted > std::chrono::milliseconds(300)) {
                std::this_thread::sleep_for(std::chrono::duration<double>(kStallSeconds)); // the long frame
                stalled = true;
            }
            ASSERT_LT(g.world.time().unscaledTime(), 10.0) << "the second track never started";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The world holds a reference to the device, so it is withdrawn before the device is
        // destroyed.
        g.world.withdraw<engine::AudioOutput>();
        audio.reset(); // closes the device: the capture is complete
    }

    const testing_support::Capture capture = testing_support::Capture::read(file.string());
    const testing_support::Sounding heard = testing_support::sounding(capture);
    // One track alone spans at most 1.5 s, so more than 1.7 s from first to last sound needs the
    // second one too.
    EXPECT_GT(heard.to - heard.from, kTrackSeconds + 0.2) << "two tracks were heard";
    double longest = 0.0;
    for (const auto& [from, to] : heard.silences) longest = std::max(longest, to - from);
    EXPECT_LE(longest, 0.5) << "of silence between the tracks, " << heard.silences.size() << " silent stretches";
    fs::remove_all(dir);
}
