// tests/core/testdevice.h — the port the core's tests open. On Linux each test makes its own
// pseudo-terminal and runs the echo device on its master in a thread; under Wine the device is the
// native echo device that scripts/wine-com.sh starts, and KOLVANE_TEST_PORT names its COM port.
#pragma once

#include <cstdlib>
#include <string>

#ifdef _WIN32

class TestDevice
{
public:
    std::string portName() const
    {
        const char *name = std::getenv("KOLVANE_TEST_PORT");
        return name ? name : "";
    }
};

#else

#include "tests/core/echodevice.h"

#include <pty.h>
#include <termios.h>

#include <thread>

class TestDevice
{
public:
    TestDevice()
    {
        char name[256] = {};
        int master = -1;
        if (openpty(&master, &_slave, name, nullptr, nullptr) != 0)
            return;
        termios tio;
        tcgetattr(_slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(_slave, TCSANOW, &tio);
        _name = name;
        _echo = std::thread(echoUntilHangup, master);
    }
    ~TestDevice()
    {
        ::close(_slave); // the echo thread is ended by the test's hang-up or by this close
        if (_echo.joinable())
            _echo.join();
    }
    std::string portName() const { return _name; }

private:
    std::string _name;
    int _slave = -1;
    std::thread _echo;
};

#endif
