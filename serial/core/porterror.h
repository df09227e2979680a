// serial/core/porterror.h — how the serial core reports failures: the system's message in what(),
// and its error code (errno, or GetLastError on Windows; 0 when the failure is our own).
#pragma once

#include <stdexcept>
#include <string>

namespace serialcore
{

class PortError : public std::runtime_error
{
public:
    explicit PortError(const std::string &message, int code = 0) : std::runtime_error(message), _code(code) {}
    int code() const { return _code; }

private:
    int _code;
};

// The device went away while open (unplugged, hung up): the port is of no further use and the
// receiver closes it.
class DeviceGone : public PortError
{
public:
    using PortError::PortError;
};

} // namespace serialcore
