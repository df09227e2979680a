// plot/plotgrammar.h — one received line as the plot reads it, in the grammar of the plotters that
// devices already print for: fields separated by spaces, tabs or commas, each a number, a `label:value`
// or a name (in double quotes or not). Plain C++, without Qt.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

// A number as a device prints it: decimal with an optional sign, fraction and exponent ("-1.5e3", ".5",
// "7."), or an integer in hex ("0x1F", "-0XFF"). "nan" in any case is a number without a value.
// Nothing else: no blanks around it, no units after it.
std::optional<double> plotNumber(std::string_view text);

struct PlotField {
    std::string_view label; // empty for a value found by its place in the line
    int position = -1;      // for a value without a label: its place, from 0, among the fields without one
    double value = 0;       // NaN for a field that holds no number (a blank CSV field, a word, "nan")
};

struct PlotLine {
    enum Kind {
        Blank,   // nothing but separators
        Values,  // at least one number: `fields` holds each value, labelled or by place
        Names,   // names alone: `names` holds one per place, empty where a CSV field was blank
        Skipped, // no number, and not a line of names
    };
    Kind kind = Blank;
    std::vector<PlotField> fields;
    std::vector<std::string_view> names;
};

// Reads one line, without its line ending. The views in `line` point into `text`. Commas separate
// fields, so that a blank CSV field keeps its place; within a comma field runs of spaces and tabs
// separate. Blank fields at the end of a line take no place (a device's trailing separator).
void parsePlotLine(std::string_view text, PlotLine &line);
