// tests/settingsexample.h — the complete settings file of the documented example: a port on Linux at
// 115200 baud, timestamps on, HEX sending, the send text 31 32 FF.
#pragma once

// Holds one whole settings document as a single string: the compiler joins the adjacent literals,
// so each line needs its own \n, the last one included, and a comparison byte for byte also
// depends on the two-space indents. Flags are spelled on and off, and numbers are plain decimal
// text. The array ends with a NUL, so its sizeof is one more than the length of the text. Being
// const at namespace scope, it has internal linkage, so several sources can include this header
// without clashing at link time.
const char SETTINGS_EXAMPLE[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Kolvane>\n"
                                "  <GUISettings>\n"
                                "    <PortConfig>\n"
                                "      <port>/dev/ttyUSB0</port>\n"
                                "      <baudrate>115200</baudrate>\n"
                                "      <databits>8</databits>\n"
                                "      <parity>None</parity>\n"
                                "      <stopbits>1</stopbits>\n"
                                "      <rtscts>off</rtscts>\n"
                                "      <xonxoff>off</xonxoff>\n"
                                "    </PortConfig>\n"
                                "    <ViewMode>HEX(UPPERCASE)</ViewMode>\n"
                                "    <Timestamp>on</Timestamp>\n"
                                "    <SendAsHex>on</SendAsHex>\n"
                                "    <LoopTime>1000</LoopTime>\n"
                                "  </GUISettings>\n"
                                "  <Contents>\n"
                                "    <Send>\n"
                                "      <Value>31 32 FF</Value>\n"
                                "    </Send>\n"
                                "  </Contents>\n"
                                "</Kolvane>\n";
