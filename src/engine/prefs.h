// The preference store seam: the saved game is nothing but what lives here.
// Implementations (file-backed, in memory) are in platform/.
#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // 0 / 0.0 when the key was never written.
    virtual std::int32_t readInt(std::string_view key) = 0;
    virtual void writeInt(std::string_view key, std::int32_t value) = 0;
    virtual float readFloat(std::string_view key) = 0;
    virtual void writeFloat(std::string_view key, float value) = 0;

    // Everything written so far becomes durable. Between frames, before this returns; asked for
    // during a frame, at that frame's end, together with the rest of the frame's writes, so that a
    // frame's writes reach the disk together or not at all.
    virtual void flush() = 0;

    // Called by the frame loop at the start and the end of every frame: writes made during the
    // frame are committed at its end.
    virtual void beginFrame() {}
    virtual void endFrame() {}
};

} // namespace engine
