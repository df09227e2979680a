// Files picked for the quick-send table, decoded strictly as UTF-8: any bytes either decode to text
// that encodes back to the same bytes, or throw FileError.
#include "transmit/textfile.h"

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    static const bool utf8 = [] {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        return true;
    }();
    (void)utf8;
#endif
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    try {
        if (decodeLocaleStrict(bytes).toUtf8() != bytes)
            abort();
    } catch (const FileError &) {
    }
    return 0;
}
