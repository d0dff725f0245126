// Text from a file as a message shows it: a NUL would end the message where it stands, and other
// control bytes would move the terminal's cursor.
#pragma once
#include <string>
#include <string_view>

namespace engine {

// `text` with every control byte but the line break and the tab written as \xNN.
std::string printable(std::string_view text);

} // namespace engine
