// plot/plotexport.cpp — the plot's whole history as CSV.
#include "plot/plotcontrol.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <memory>

namespace
{

// A field as CSV writes it: quoted when it holds a separator, a quote or a line end.
QByteArray csvField(const std::string &text)
{
    QByteArray field = QByteArray::fromStdString(text);
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))
        field = '"' + field.replace('"', "\"\"") + '"';
    return field;
}

// The shortest text that reads back as the same float.
void appendNumber(QByteArray &out, float value)
{
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, int(result.ptr - buffer));
}

} // namespace

std::function<QByteArray()> PlotControl::csvPieces() const
{
    struct Progress {
        int64_t line = -1; // the header comes first
        // A line's time of day changes its text only once a second: the date and time are made then.
        qint64 second = -1;
        QByteArray secondText;
    };
    auto progress = std::make_shared<Progress>();
    return [this, progress] {
        const std::vector<PlotChannel> &channels = _data.channels();
        QByteArray out;
        if (progress->line < 0) {
            progress->line = 0;
            out = "time";
            for (const PlotChannel &channel : channels)
                out += ',' + csvField(channel.name);
            out += "\r\n";
            return out;
        }
        out.reserve(CSV_PIECE + 1024);
        for (; progress->line < _data.lines() && out.size() < CSV_PIECE; ++progress->line) {
            const int64_t line = progress->line;
            const qint64 ms = qint64(std::floor(double(_data.timeOf(line)) / 1000.0));
            const qint64 s = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
            if (s != progress->second) {
                progress->second = s;
                progress->secondText = QDateTime::fromMSecsSinceEpoch(s * 1000)
                                           .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                           .toLatin1();
            }
            out += progress->secondText;
            out += '.';
            out += QByteArray::number(1000 + (ms - s * 1000)).mid(1);
            for (int c = 0; c < int(channels.size()); ++c) {
                out += ',';
                const float v = _data.value(c, line);
                if (!std::isnan(v))
                    appendNumber(out, v);
            }
            out += "\r\n";
        }
        return out;
    };
}
