// plot/lineassembler.h — received bytes as whole lines, ended by LF or CR LF, whatever bursts they came
// in. Plain C++, without Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class LineAssembler
{
public:
    // A longer line is no line a device prints for a plot: it is dropped as it comes, so that a stream
    // without line ends holds no more than this, and reported once at its end as too long.
    static constexpr size_t MAX_LINE = 4096;

    // Calls onLine(std::string_view line, bool tooLong) for each line that `bytes` ends, without its
    // line ending; the view lives until the call returns. The rest waits for the next bytes.
    template <typename OnLine> void feed(std::string_view bytes, OnLine &&onLine)
    {
        while (!bytes.empty()) {
            const size_t lf = bytes.find('\n');
            if (lf == std::string_view::npos) {
                keep(bytes);
                return;
            }
            const std::string_view head = bytes.substr(0, lf);
            bytes.remove_prefix(lf + 1);
            if (_partial.empty() && !_tooLong) {
                if (head.size() > MAX_LINE)
                    onLine(std::string_view(), true);
                else
                    onLine(withoutCr(head), false);
                continue;
            }
            keep(head);
            const bool tooLong = _tooLong;
            onLine(tooLong ? std::string_view() : withoutCr(_partial), tooLong);
            _partial.clear();
            _tooLong = false;
        }
    }

    // Forgets the line begun.
    void clear()
    {
        _partial.clear();
        _tooLong = false;
    }

private:
    static std::string_view withoutCr(std::string_view line)
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    void keep(std::string_view bytes)
    {
        if (_tooLong)
            return;
        if (_partial.size() + bytes.size() > MAX_LINE) {
            _tooLong = true;
            std::string().swap(_partial);
            return;
        }
        _partial.append(bytes);
    }

    std::string _partial;
    bool _tooLong = false;
};
