// tests/nullmodem.h — the markers the device end of a test (tests/comdevice.h) sends through the
// null-modem relay (tests/nullmodem.cpp) to control the port's side; no test sends them as data.
#pragma once

// A fresh port is wanted: the relay makes the port's terminal anew and answers with READY.
const char NullModemHello[] = "\x05\x05kolvane hello\x05\x05";
const char NullModemReady[] = "\x06\x06kolvane ready\x06\x06";
// The device goes away: the relay closes the port's terminal, which the port sees as a hang-up.
const char NullModemHangup[] = "\x04\x04kolvane hang up\x04\x04";
