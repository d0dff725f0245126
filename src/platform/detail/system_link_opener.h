// The desktop's way to open a link: the system opener (xdg-open) is started directly with the
// link as its one argument, never through a shell, so nothing in a link can become a command.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/log.h"
#include "platform/link_opener.h"

namespace platform {

class SystemLinkOpener : public LinkOpener {
public:
    explicit SystemLinkOpener(engine::Log& log, std::string opener = "xdg-open");
    ~SystemLinkOpener() override;
    SystemLinkOpener(const SystemLinkOpener&) = delete;
    SystemLinkOpener& operator=(const SystemLinkOpener&) = delete;

    bool open(const std::string& url) override;

    // Waits for every opener started so far to finish; for tests and shutdown.
    void waitForOpeners();

private:
    void reapFinished();

    engine::Log& log_;
    std::string opener_;
    std::vector<pid_t> running_;
};

} // namespace platform
