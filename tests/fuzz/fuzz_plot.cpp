// The plot's line reader: any bytes in any bursts. Each field read lies within its line, a value by
// place has its place and a labelled one its label; every channel holds a value for each line from its
// first on, and its ranges agree with a look at its values.
#include "plot/plotdata.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

void checkLine(std::string_view text)
{
    PlotLine line;
    parsePlotLine(text, line);
    const auto within = [&](std::string_view part) {
        return part.empty() ||
               (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
    };
    for (const PlotField &field : line.fields) {
        if (!within(field.label) || (field.label.empty() ? field.position < 0 : field.position != -1))
            abort();
    }
    for (const std::string_view name : line.names)
        if (!within(name))
            abort();
    if ((line.kind == PlotLine::Values) == line.fields.empty())
        abort();
}

void checkData(const PlotData &data)
{
    for (int c = 0; c < int(data.channels().size()); ++c) {
        const PlotChannel &channel = data.channels()[size_t(c)];
        if (channel.first + channel.values.size() != data.lines())
            abort();
        PlotRange all;
        for (int64_t line = channel.first; line < data.lines(); ++line)
            all.add(data.value(c, line));
        const PlotRange range = data.range(c, 0, data.lines());
        if (!(range.lo == all.lo && range.hi == all.hi))
            abort();
    }
    if (data.channels().size() > size_t(PlotData::MAX_CHANNELS))
        abort();
    for (int64_t line = 1; line < data.lines(); ++line)
        if (data.timeOf(line) < data.timeOf(line - 1))
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view whole(reinterpret_cast<const char *>(data), size);
    size_t start = 0;
    while (start <= whole.size()) {
        const size_t end = std::min(whole.find('\n', start), whole.size());
        checkLine(whole.substr(start, end - start));
        start = end + 1;
    }

    FuzzedDataProvider input(data, size);
    PlotData plot;
    int64_t usec = 0;
    while (input.remaining_bytes() > 0) {
        const std::string burst = input.ConsumeRandomLengthString(512);
        usec += input.ConsumeIntegralInRange<int64_t>(-1000, 1000); // a clock may go back
        plot.receive(burst, usec);
    }
    checkData(plot);
    return 0;
}
