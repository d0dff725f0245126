// Checked access to the lists a scene fills in (cars, renderers, sliders): a short list is the
// scene's fault, and the message says which list and which element was missing.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace garage {

template <class T>
T& element(std::vector<T>& list, std::size_t i, std::string_view listName) {
    if (i >= list.size())
        throw engine::EngineError(std::string(listName) + " has no element " + std::to_string(i) + " (it holds " +
                                  std::to_string(list.size()) + ")");
    return list[i];
}

} // namespace garage
