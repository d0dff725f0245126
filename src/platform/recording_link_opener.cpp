/*
 * Checks each link with isWebLink() and files it as opened or refused with a log line, so no
 * request goes unrecorded.
 */
#include "platform/recording_link_opener.h"

#include <fmt/format.h>

namespace platform {

bool RecordingLinkOpener::open(const std::string& url) {
    if (!isWebLink(url)) {
        refused_.push_back(url);
        log_.warning(fmt::format("link not opened: '{}' is not an http or https link", url));
        return false;
    }
    opened_.push_back(url);
    log_.info(fmt::format("link opened: {}", url));
    return true;
}

} // namespace platform
