#include "backends/web/save_sync.h"

#include <emscripten.h>

namespace platform {

std::map<std::string, std::filesystem::file_time_type> SaveSync::snapshot() const {
    std::map<std::string, std::filesystem::file_time_type> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        if (it->is_regular_file(statError)) files[it->path().string()] = it->last_write_time(statError);
    }
    return files;
}

void SaveSync::afterFrame() {
    auto now = snapshot();
    if (now == written_) return;
    // A write still running when the next change comes is followed by another (pre.js queues it).
    EM_ASM({ Module.citydriveSyncSave(); });
    written_ = std::move(now);
}

} // namespace platform
