// UILayout.dat as found on disk: any bytes. What unpacks packs again to the same file, and anything
// packed unpacks to what went in.
#include "persist/layoutenvelope.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), int(size));
    try {
        const auto [geometry, state] = unpackLayout(file);
        if (packLayout(geometry, state) != file)
            abort();
    } catch (const Failure &) {
    }

    FuzzedDataProvider input(data, size);
    const std::string geometry = input.ConsumeRandomLengthString(size);
    const std::string state = input.ConsumeRemainingBytesAsString();
    const auto unpacked =
        unpackLayout(packLayout(QByteArray::fromStdString(geometry), QByteArray::fromStdString(state)));
    if (unpacked.first != QByteArray::fromStdString(geometry) ||
        unpacked.second != QByteArray::fromStdString(state))
        abort();
    return 0;
}
