# Which Qt to build with, for the program and for the standalone fuzz build alike: KOLVANE_QT_MAJOR 5 or 6,
# or empty for Qt 5 when it is installed, else Qt 6. Sets KOLVANE_QT to the package name (Qt5 or Qt6).
set(KOLVANE_QT_MAJOR "" CACHE STRING "Qt major version to build with: 5, 6, or empty for Qt 5 when installed, else Qt 6")
if(NOT KOLVANE_QT_MAJOR)
    find_package(Qt5Core 5.15 QUIET)
    if(Qt5Core_FOUND)
        set(KOLVANE_QT_MAJOR 5)
    else()
        set(KOLVANE_QT_MAJOR 6)
    endif()
endif()
set(KOLVANE_QT Qt${KOLVANE_QT_MAJOR})
