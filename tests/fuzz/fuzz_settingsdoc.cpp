// Kolvane.xml as found on disk: any bytes at all. The reader either gives values or throws Failure,
// and whatever values it gives are written and read back the same.
#include "persist/settingsdoc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SettingsValues values;
    try {
        values = parseSettingsDocument(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    } catch (const Failure &) {
        return 0;
    }
    const SettingsValues again = parseSettingsDocument(buildSettingsDocument(values));
    for (const SettingRow &row : settingRows()) {
        if (row.print(again) != row.print(values)) {
            std::fprintf(stderr, "%s: read %s, read again %s\n", row.path,
                         row.print(values).toUtf8().toHex(' ').constData(),
                         row.print(again).toUtf8().toHex(' ').constData());
            abort();
        }
    }
    return 0;
}
