# packaging/package-info.cmake — what every package says of itself, on Linux and on Windows. The
# version is the project's own (CPack takes PROJECT_VERSION).
set(CPACK_PACKAGE_NAME kolvane)
set(CPACK_PACKAGE_VENDOR "The Kolvane developers")
set(CPACK_PACKAGE_CONTACT "Kolvane developers <maintainers@kolvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal for serial ports")
# Lines of at most 80 characters, as Debian's package tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Kolvane is a desktop terminal for serial ports (UARTs). Pick a port, set its
line settings, open it and watch what the device sends, as text or as
hexadecimal byte pairs, optionally stamped with the time of day. Send text or
hexadecimal pairs once or periodically, or from a table of named quick-send
commands.")
# The packages carry no debugging information; the build folder's copy keeps it.
set(CPACK_STRIP_FILES ON)
