// The headless stand-in for the browser: it keeps the links the game asked to open, in order,
// refusing the same links the system opener refuses.
#pragma once
#include <string>
#include <vector>

#include "engine/log.h"
#include "platform/link_opener.h"

namespace platform {

class RecordingLinkOpener : public LinkOpener {
public:
    explicit RecordingLinkOpener(engine::Log& log) : log_(log) {}

    bool open(const std::string& url) override;

    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& refused() const { return refused_; }

private:
    engine::Log& log_;
    std::vector<std::string> opened_;
    std::vector<std::string> refused_;
};

} // namespace platform
