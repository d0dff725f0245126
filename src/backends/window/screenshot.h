// PNG files of the window's picture (stb_image_write).
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

// RGBA rows from the top. False, with *error naming the file, when it cannot be written.
bool writePng(const std::string& path, const std::vector<unsigned char>& rgba, glm::ivec2 size, std::string* error);

} // namespace platform
