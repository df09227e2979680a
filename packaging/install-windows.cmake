# packaging/install-windows.cmake — what `cmake --install` puts in the program's folder on Windows:
# kolvane.exe (its icon inside, app/kolvane.rc), the DLLs it and Qt's plugins load, the plugins and a
# qt.conf; and the NSIS installer and the zip that CPack builds from the same rules.
if(NOT TARGET kolvane)
    return()
endif()
set(KOLVANE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KOLVANE_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${KOLVANE_PACKAGING_OUT})

# One folder holds it all: Windows looks for a program's DLLs beside it.
install(TARGETS kolvane RUNTIME DESTINATION .)
install(FILES ${KOLVANE_PACKAGING_DIR}/copyright DESTINATION . RENAME copyright.txt)
# The libraries shipped beside it come with their terms: Debian's copyright files of the very source
# packages they are built from, and the licence texts those name.
foreach(entry "Qt.txt=/usr/share/doc/libqt5core5a/copyright" "libxml2.txt=/usr/share/doc/libxml2/copyright"
              "mingw-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright"
              "winpthreads.txt=/usr/share/doc/mingw-w64-common/copyright"
              "LGPL-3.txt=/usr/share/common-licenses/LGPL-3" "GPL-3.txt=/usr/share/common-licenses/GPL-3")
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${entry}")
    if(NOT EXISTS "${CMAKE_MATCH_2}")
        message(FATAL_ERROR "no ${CMAKE_MATCH_2}: the terms of a library the package ships")
    endif()
    install(FILES "${CMAKE_MATCH_2}" DESTINATION licenses RENAME "${CMAKE_MATCH_1}")
endforeach()

# The DLLs that kolvane.exe and the plugins below import (objdump -p), Windows' own aside.
install(FILES $<TARGET_FILE:${KOLVANE_QT}::Core> $<TARGET_FILE:${KOLVANE_QT}::Gui>
              $<TARGET_FILE:${KOLVANE_QT}::Widgets> DESTINATION .)
# FindLibXml2 names the import library; its DLL is in the bin folder beside lib.
get_filename_component(KOLVANE_LIBXML2_PREFIX ${LIBXML2_LIBRARY} DIRECTORY)
get_filename_component(KOLVANE_LIBXML2_PREFIX ${KOLVANE_LIBXML2_PREFIX} DIRECTORY)
find_file(KOLVANE_LIBXML2_DLL NAMES libxml2.dll libxml2-2.dll PATHS ${KOLVANE_LIBXML2_PREFIX}/bin
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KOLVANE_LIBXML2_DLL)
    message(FATAL_ERROR "libxml2's DLL is not in ${KOLVANE_LIBXML2_PREFIX}/bin")
endif()
install(FILES ${KOLVANE_LIBXML2_DLL} DESTINATION .)
# MinGW's C++ runtime, with the posix thread model's libwinpthread, which libxml2 imports too.
if(MINGW)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
        endif()
        # Debian's copies hold their debugging information: libstdc++ alone would be 23 MB.
        execute_process(COMMAND ${CMAKE_STRIP} --strip-debug -o ${KOLVANE_PACKAGING_OUT}/${dll} ${path}
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${CMAKE_STRIP} could not strip ${path}")
        endif()
        install(FILES ${KOLVANE_PACKAGING_OUT}/${dll} DESTINATION .)
    endforeach()
endif()

# The windows platform, the style Qt takes on Windows, and the .ico reader for the window's icon.
install(FILES $<TARGET_FILE:${KOLVANE_QT}::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:${KOLVANE_QT}::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES $<TARGET_FILE:${KOLVANE_QT}::QICOPlugin> DESTINATION imageformats)
# Qt takes its plugins from the program's folder: without this file it would also try the prefix it
# was built for, on the building machine.
file(WRITE ${KOLVANE_PACKAGING_OUT}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\n")
install(FILES ${KOLVANE_PACKAGING_OUT}/qt.conf DESTINATION .)

# `cpack` in the build folder: kolvane-<version>-win64.exe, an installer that adds a Start-menu
# entry and an uninstaller, and kolvane-<version>-win64.zip, the same folder to unpack anywhere.
set(CPACK_GENERATOR NSIS ZIP)
include(${KOLVANE_PACKAGING_DIR}/package-info.cmake)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Kolvane)
set(CPACK_PACKAGE_EXECUTABLES kolvane Kolvane)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
# A 64-bit installer for a 64-bit program: it runs where no 32-bit program can, as under a Wine
# without its 32-bit part.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/resources/kolvane-icon/kolvane.ico)
set(CPACK_NSIS_MUI_UNIICON ${CPACK_NSIS_MUI_ICON})
set(CPACK_NSIS_INSTALLED_ICON_NAME kolvane.exe)
set(CPACK_NSIS_URL_INFO_ABOUT "https://kolvane.org/")
# The settings folder is beside the executable, which a user's program may not write in Program
# Files: the installer makes it and lets the machine's users (S-1-5-32-545) change what is in it.
# The uninstaller leaves it while it holds the user's settings.
# (CPack writes these texts into a CMake file of its own, hence the doubled escapes.)
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "CreateDirectory '$INSTDIR\\\\Settings'
  nsExec::Exec '\\\"$SYSDIR\\\\icacls.exe\\\" \\\"$INSTDIR\\\\Settings\\\" /grant *S-1-5-32-545:(OI)(CI)M'
  Pop $0")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "RMDir '$INSTDIR\\\\Settings'")
include(CPack)
