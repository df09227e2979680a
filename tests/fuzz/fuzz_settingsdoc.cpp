// Kolvane.xml as found on disk: any bytes at all. The reader either gives values or throws Failure.
#include "persist/settingsdoc.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        parseSettingsDocument(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    } catch (const Failure &) {
    }
    return 0;
}
