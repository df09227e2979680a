// serial/core/naturalsort.h — the order in which port lists show device names.
#pragma once

#include <string>

// Natural order: digit runs compare by value (ttyUSB2 before ttyUSB10, COM9 before COM10), letters
// without regard to ASCII case.
bool naturalLess(const std::string &a, const std::string &b);
