// How long an audio clip plays, read from its file's headers alone (nothing is decoded), so a
// headless run knows how long a sound counts as playing: PCM .wav from its data chunk and byte
// rate, Ogg Vorbis from the identification header's rate and the granule position (the frame
// count) of the stream's last page.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The clip's length in seconds; none, with *why saying what is wrong with the file, when it is
// neither a PCM .wav nor a whole Ogg Vorbis stream.
std::optional<float> clipSeconds(const std::filesystem::path& file, std::string* why = nullptr);

// The length of a PCM .wav file, from its header; none when the file is not one.
std::optional<float> wavSeconds(const std::filesystem::path& file);

// The length of an Ogg Vorbis file; none, with *why set, when it is not one or is cut off.
std::optional<float> oggSeconds(const std::filesystem::path& file, std::string* why = nullptr);

} // namespace engine
