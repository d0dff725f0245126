// Clip lengths from the files' headers: the generated Ogg Vorbis music and ambience read their
// real length, and a file cut off or damaged says what is wrong with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/clip_length.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAudio = fs::path(CITYDRIVE_SOURCE_DIR) / "content/audio";

std::string bytesOf(const fs::path& file) {
    // Binary mode and stream buffer iterators keep every byte, white space included. A file that
    // does not open gives an empty string, which the size check in the damage test catches.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ClipLength : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side from writing into, or removing,
    // each other's folder.
    fs::path dir = fs::temp_directory_path() / ("citydrive_clip_length_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is handed back.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

TEST_F(ClipLength, GeneratedOggFilesReadTheirLengthFromTheLastPage) {
    // 30 s of ambience exactly; the menu music is 24 bars of 16 sixteenths of 6891 frames at 44.1 kHz.
    std::string why;
    const auto ambience = engine::clipSeconds(kAudio / "ambience_city.ogg", &why);
    ASSERT_TRUE(ambience) << why;
    EXPECT_NEAR(*ambience, 30.0f, 1e-4f);
    const auto menu = engine::clipSeconds(kAudio / "music_menu.ogg", &why);
    ASSERT_TRUE(menu) << why;
    // 24 * 16 * 6891 is 2646144 frames, and over 44100 that gives about 60.003 s. The tolerance of
    // 0.0001 s is about four frames, so a rounded or estimated length would fail.
    EXPECT_NEAR(*menu, 24 * 16 * 6891 / 44100.0f, 1e-4f);
    const auto click = engine::clipSeconds(kAudio / "ui_click.wav", &why);
    ASSERT_TRUE(click) << why << " (a WAV goes on through the WAV reader)";
    EXPECT_NEAR(*click, 0.06f, 1e-3f);
}

TEST_F(ClipLength, ACutOffOrDamagedFileSaysWhatIsWrong) {
    const std::string ogg = bytesOf(kAudio / "music_menu.ogg");
    ASSERT_GT(ogg.size(), 10000u);
    // Every Ogg page begins with "OggS", so the last match is where the final page starts. Cutting
    // there leaves only whole pages, none of them marked as the end of the stream.
    const std::size_t lastPage = ogg.rfind("OggS");
    std::string notVorbis = ogg;
    // The first "vorbis" sits in the identification header at the start of the file. The
    // replacement is also six letters long, so no page changes its size and only the codec's name
    // is wrong.
    notVorbis.replace(notVorbis.find("vorbis"), 6, "xyzzyx");
    struct Case {
        const char* label;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"cut inside its last page", ogg.substr(0, ogg.size() - 100), "cut off: its last page, at byte"},
        {"cut in the middle", ogg.substr(0, ogg.size() / 2), "cut off"},
        {"cut where a page starts", ogg.substr(0, lastPage), "its last page does not end the stream"},
        {"only a piece of the first page", ogg.substr(0, 20), "first Ogg page is cut off"},
        {"another codec", notVorbis, "no Vorbis identification header"},
        {"not audio", "hello, world: no sound in here", "neither a WAV nor an Ogg Vorbis file"},
        {"empty", "", "neither a WAV nor an Ogg Vorbis file"},
        {"a damaged WAV", "RIFF\x10\0\0\0WAVEfmt ", "WAV header is damaged or cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string why;
        // Each case overwrites the same file. The name ends in .ogg even for the WAV case, whose
        // message still speaks of a WAV header: the format is judged by the bytes, not the
        // extension.
        EXPECT_FALSE(engine::clipSeconds(write("clip.ogg", c.bytes), &why));
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
    }
    std::string why;
    // Nothing has written this name into the test's own folder, so the open itself fails, and the
    // message must differ from the one for an empty file.
    EXPECT_FALSE(engine::clipSeconds(dir / "missing.ogg", &why));
    EXPECT_NE(why.find("cannot be opened"), std::string::npos) << why;
}

} // namespace
