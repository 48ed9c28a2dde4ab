// Feeds arbitrary text to the four launchctl output parsers, which must never fail.
#include "launchd/LaunchctlParse.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)LaunchctlParse::list(text);
    for (const LoadedJob &job : LaunchctlParse::services(text)) {
        // The services block shows 0 for a job that is not running; that is never a process id.
        if (job.pid && *job.pid <= 0)
            abort();
    }
    (void)LaunchctlParse::disabled(text);
    (void)LaunchctlParse::printInfo(text);
    return 0;
}
