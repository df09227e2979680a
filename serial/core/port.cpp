// serial/core/port.cpp — the parts every backend shares.
#include "serial/core/port.h"

#include <cstdio>

namespace serialcore
{

// Wraps the pointer-based read and write of a backend for byte vectors, and builds the message
// texts and the stop bit check that backends share.
Bytes Port::read(std::size_t n, double timeout)
{
    Bytes data(n);
    // A timeout or cancel may deliver fewer than n bytes; the vector shrinks to those that
    // arrived, possibly none.
    data.resize(read(data.data(), n, timeout));
    return data;
}

void Port::write(const Bytes &bytes, double timeout)
{
    write(bytes.data(), bytes.size(), timeout, nullptr, nullptr);
}

PortError notOpen()
{
    return PortError("Attempting to use a port that is not open");
}

std::string bytesSentText(std::size_t done, std::size_t total)
{
    return std::to_string(done) + " of " + std::to_string(total) + " bytes were sent";
}

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", seconds);
    return text;
}

std::string stopBitsProblem(int dataBits, double stopBits)
{
    // 1.5 is exact in binary, so comparing with == is reliable here.
    if (stopBits == 1.5 && dataBits != 5)
        return "1.5 stop bits need 5 data bits";
    return std::string();
}

} // namespace serialcore
