// plot/plotgrammar.cpp — the fields of a plotted line and what each holds.
#include "plot/plotgrammar.h"
#include "transmit/hexdigit.h"

#include <charconv>
#include <limits>

namespace
{

// Splits a received line into fields and decides what the line is: values, names, blank or
// skipped. parsePlotLine cuts at commas, then at blanks, and hands each piece to scan, which tries
// a number, then label:value, then a name. Numbers go through plotNumber, which checks the form
// itself before it converts. A running position gives each field without a label its place, and
// the line's kind is settled after the last field.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Setting bit 0x20 turns an ASCII capital into its small letter, so `lower` must consist of small
// letters.
bool equalsNoCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] | 0x20) != lower[i])
            return false;
    return true;
}

std::optional<double> hexNumber(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    // Summed as a double, so a long run of digits loses precision instead of wrapping round. "1F"
    // gives 1 * 16 + 15 = 31.
    double value = 0;
    for (const char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

// Whether `text` is [digits][.digits][e[sign]digits] with a digit before or after the point.
bool isDecimal(std::string_view text)
{
    size_t i = 0;
    // Counts digits on both sides of the point together: "7." and ".5" pass, while "." alone
    // fails.
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        // An exponent needs a digit of its own, so "1e" and "1e+" are refused.
        if (i == start)
            return false;
    }
    // Text left over means it is no number: "3V" stops at the V.
    return i == text.size();
}

// A name of a channel: letters, digits and the marks units and indices are written with; bytes of
// UTF-8 too ("°C"). A name never begins with a digit, so that a number with a unit ("3V") is no name.
bool isName(std::string_view text)
{
    if (text.empty() || isDigit(text[0]))
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool ok = u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
                        std::string_view("_-./%()[]#+*'").find(c) != std::string_view::npos;
        if (!ok)
            return false;
    }
    return true;
}

enum class Token { Gap, Number, Labelled, Name, Other };

struct Scanned {
    Token token;
    std::string_view label;
    double value;
};

// A name or label in double quotes, as a CSV header may write it, without them.
std::string_view unquoted(std::string_view text)
{
    // Quotes come off only as a pair around text without further quotes; otherwise the text is
    // returned unchanged.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
        text.substr(1, text.size() - 2).find('"') == std::string_view::npos)
        return text.substr(1, text.size() - 2);
    return text;
}

Scanned scan(std::string_view field)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (field.empty())
        return {Token::Gap, {}, none};
    if (const std::optional<double> number = plotNumber(field))
        return {Token::Number, {}, *number};
    // The first colon divides label from value. "temp:21.5" is labelled, while "12:30:45" is not,
    // since "30:45" is no number. The label need not pass isName.
    const size_t colon = field.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view label = unquoted(field.substr(0, colon));
        if (const std::optional<double> number = plotNumber(field.substr(colon + 1));
            number && !label.empty())
            return {Token::Labelled, label, *number};
        return {Token::Other, {}, none};
    }
    const std::string_view name = unquoted(field);
    // A shorter result means quotes were removed. A quoted name skips isName, so "3V" in quotes is
    // a name, but an empty pair of quotes is not.
    if (name.size() < field.size())
        return {name.empty() ? Token::Other : Token::Name, name, none};
    return {isName(field) ? Token::Name : Token::Other, name, none};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<double> plotNumber(std::string_view text)
{
    // Tested before the sign is taken off, so "-nan" is refused.
    if (equalsNoCase(text, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        // from_chars accepts no leading plus, so the sign is removed here and applied at the end.
        // A second sign fails isDecimal.
        text.remove_prefix(1);
    }
    std::optional<double> value;
    // A bare "0x" has no digits after it; it falls through to isDecimal and is refused there.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        value = hexNumber(text.substr(2));
    else if (isDecimal(text)) {
        // from_chars reads the C locale's form whatever the program's locale; its own grammar would
        // also take "inf" and "nan", which isDecimal has kept out.
        double parsed = 0;
        const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (result.ec == std::errc::result_out_of_range)
            parsed = std::numeric_limits<double>::infinity();
        else if (result.ec != std::errc() || result.ptr != text.data() + text.size())
            return std::nullopt;
        value = parsed;
    }
    if (value && negative)
        *value = -*value;
    return value;
}

void parsePlotLine(std::string_view text, PlotLine &line)
{
    line.kind = PlotLine::Blank;
    line.fields.clear();
    line.names.clear();
    bool numbers = false;
    bool namesOnly = true;
    // The place of the next field without a label. In "1,,x:5 3" the 1 has place 0, the blank
    // field takes place 1, x:5 takes none and the 3 has place 2.
    int position = 0;
    size_t start = 0;
    // `<=` lets the empty field after a trailing comma, or an empty line, go through once and
    // leave by the lastField break.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        const bool lastField = end == std::string_view::npos;
        if (lastField)
            end = text.size();
        const std::string_view commaField = text.substr(start, end - start);
        bool anyToken = false;
        size_t i = 0;
        for (;;) {
            while (i < commaField.size() && isBlank(commaField[i]))
                ++i;
            if (i == commaField.size())
                break;
            size_t j = i;
            while (j < commaField.size() && !isBlank(commaField[j]))
                ++j;
            const Scanned s = scan(commaField.substr(i, j - i));
            anyToken = true;
            switch (s.token) {
            case Token::Labelled:
                numbers = true;
                namesOnly = false;
                // A labelled value does not advance `position`, so adding one to a line leaves the
                // places of the others as they were.
                line.fields.push_back({s.label, -1, s.value});
                break;
            case Token::Number:
                numbers = true;
                namesOnly = false;
                line.fields.push_back({{}, position, s.value});
                ++position;
                break;
            case Token::Name:
                // Growing to the current place fills the ones passed over with empty names: "a,,b"
                // gives "a", "" and "b".
                line.names.resize(size_t(position) + 1);
                line.names[size_t(position)] = s.label;
                ++position;
                break;
            case Token::Other:
            case Token::Gap:
                namesOnly = false;
                // The piece adds no field but uses up its place, so later values stay with their
                // channels: in "12:30:45 7" the 7 has place 1.
                ++position;
                break;
            }
            i = j;
        }
        // A comma field of blanks alone keeps its place, unless no field with content follows.
        if (!anyToken && !lastField)
            ++position;
        if (lastField)
            break;
        start = end + 1;
    }
    // One number is enough for a line of values, whatever words surround it: "temp 21" is Values
    // with 21 at place 1. Without a number, each piece must be a name, so "boot: ok" is Skipped
    // because of "boot:".
    if (numbers)
        line.kind = PlotLine::Values;
    else if (namesOnly && !line.names.empty())
        line.kind = PlotLine::Names;
    else if (position > 0 || !line.names.empty())
        line.kind = PlotLine::Skipped;
}
