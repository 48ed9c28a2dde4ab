// Reads arbitrary bytes as the launchctl stand-in's state; whatever state they give must be
// written and read back unchanged, or a later call would see other jobs than were saved.
#include "platform/launchctl/LaunchdState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<LaunchdState> state = LaunchdState::decode(bytes);
    if (!state)
        return 0;
    for (const LaunchdService &service : state->services) {
        if (!LaunchdState::isUsableLabel(service.label) || service.executable().isEmpty())
            abort();
    }
    const std::optional<LaunchdState> again = LaunchdState::decode(state->encode());
    if (!again || *again != *state)
        abort();
    return 0;
}
