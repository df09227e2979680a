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
    QString *texts[] = {&v.port, &v.baudrate, &v.databits, &v.parity, &v.stopbits, &v.logFile};
    for (QString *field : texts)
        *field = anyText(input);
    v.rtscts = input.ConsumeBool();
    v.xonxoff = input.ConsumeBool();
    if (const int mode = input.ConsumeIntegralInRange(-1, 2); mode >= 0)
        v.viewMode = static_cast<ViewMode>(mode);
    v.timestamp = input.ConsumeBool();
    if (const int hex = input.ConsumeIntegralInRange(-1, 1); hex >= 0)
        v.sendAsHex = hex == 1;
    if (input.ConsumeBool())
        v.loopTime = input.ConsumeIntegral<int>();
    // The send text takes the rest: it is the one value that may be long.
    v.value = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()));

    // No two values of a key print alike, so equal texts are equal values.
    const SettingsValues read = parseSettingsDocument(buildSettingsDocument(v));
    for (const SettingRow &row : settingRows()) {
        if (row.print(read) != carried(row.print(v))) {
            std::fprintf(stderr, "%s: wrote %s, read %s\n", row.path,
                         carried(row.print(v)).toUtf8().toHex(' ').constData(),
                         row.print(read).toUtf8().toHex(' ').constData());
            abort();
        }
    }
    return 0;
}
