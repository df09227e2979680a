// Any values the controls may hold are written to Kolvane.xml and read back as they were, less the
// characters XML cannot carry.
#include "persist/settingsdoc.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

bool xmlCharacter(uint code)
{
    return code == 0x09 || code == 0x0A || code == 0x0D || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

QString carried(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate() && xmlCharacter(c.unicode())) {
            out += c;
        }
    }
    return out;
}

QString anyText(FuzzedDataProvider &input)
{
    // Raw UTF-16 units, so unpaired surrogates and U+FFFE reach the writer too.
    QString text;
    for (int n = input.ConsumeIntegralInRange(0, 20); n > 0 && input.remaining_bytes() > 0; --n)
        text += QChar(input.ConsumeIntegral<uint16_t>());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    SettingsValues v;
    QString *fields[] = {&v.port,    &v.baudrate, &v.databits,  &v.parity,    &v.stopbits, &v.rtscts,
                         &v.xonxoff, &v.viewMode, &v.timestamp, &v.sendAsHex, &v.loopTime};
    for (QString *field : fields)
        *field = anyText(input);
    // The send text takes the rest: it is the one value that may be long.
    v.value = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()));

    const SettingsRead read = parseSettingsDocument(buildSettingsDocument(v));
    const std::pair<const char *, const QString *> expected[] = {
        {"GUISettings/PortConfig/port", &v.port},
        {"GUISettings/PortConfig/baudrate", &v.baudrate},
        {"GUISettings/PortConfig/databits", &v.databits},
        {"GUISettings/PortConfig/parity", &v.parity},
        {"GUISettings/PortConfig/stopbits", &v.stopbits},
        {"GUISettings/PortConfig/rtscts", &v.rtscts},
        {"GUISettings/PortConfig/xonxoff", &v.xonxoff},
        {"GUISettings/ViewMode", &v.viewMode},
        {"GUISettings/Timestamp", &v.timestamp},
        {"GUISettings/SendAsHex", &v.sendAsHex},
        {"GUISettings/LoopTime", &v.loopTime},
        {"Contents/Send/Value", &v.value},
    };
    for (const auto &[key, value] : expected) {
        if (!read.contains(QLatin1String(key)) || read.value(QLatin1String(key)) != carried(*value)) {
            std::fprintf(stderr, "%s: wrote %s, read %s\n", key,
                         carried(*value).toUtf8().toHex(' ').constData(),
                         read.value(QLatin1String(key)).toUtf8().toHex(' ').constData());
            abort();
        }
    }
    return 0;
}
