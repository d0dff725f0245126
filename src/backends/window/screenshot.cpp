/*
 * Checks that the buffer covers the whole picture, then hands it to stb and turns a failure into a
 * message.
 */
#include "backends/window/screenshot.h"

#include <cerrno>
#include <cstring>

#include <stb_image_write.h>

namespace platform {

bool writePng(const std::string& path, const std::vector<unsigned char>& rgba, glm::ivec2 size, std::string* error) {
    if (size.x <= 0 || size.y <= 0 || rgba.size() < std::size_t(size.x) * size.y * 4) {
        if (error) *error = "screenshot " + path + ": the picture is empty";
        return false;
    }
    // Cleared first, so a reason added after a failed write is not left over from an earlier call.
    errno = 0;
    if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
        if (error)
            *error =
                "screenshot " + path + ": cannot be written" + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

} // namespace platform
