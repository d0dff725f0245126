/*
 * Strips the leading library tag from a JSON exception's text and leaves other text whole.
 */
#include "engine/json_message.h"

namespace engine {

std::string jsonParseMessage(const nlohmann::json::exception& e) {
    std::string why = e.what();
    if (auto close = why.find("] "); why.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        why = why.substr(close + 2);
    return why;
}

} // namespace engine
