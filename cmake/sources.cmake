# cmake/sources.cmake — every source of the program, relative to the top folder, each list with the parts
# only Windows or only POSIX systems build. Every source is named, so a lost file fails the build instead
# of vanishing from it. The top CMakeLists.txt builds from these lists, scripts/windows/CMakeLists.txt
# builds the serial core and the stack trace for Windows from them, and scripts/windows/check-syntax.sh
# runs this file as a script (cmake -P), which prints the sources of the program's Windows build.

# The serial core: plain C++17 without Qt, one interface over this system's serial calls.
set(SERIALCORE_SOURCES serial/core/port.cpp serial/core/naturalsort.cpp serial/core/remoteaddress.cpp
    serial/core/telnetcodec.cpp serial/core/comportstate.cpp serial/core/netsocket.cpp serial/core/netport.cpp)
set(SERIALCORE_WIN32_SOURCES
    serial/core/winport.cpp serial/core/winportlist.cpp serial/core/winportaccess.cpp serial/core/winthreadwake.cpp)
set(SERIALCORE_POSIX_SOURCES serial/core/posixport.cpp serial/core/posixthreadwake.cpp serial/linesettings.cpp)

# The error log's stack trace, also without Qt.
set(STACKTRACE_WIN32_SOURCES persist/winstacktrace.cpp)
set(STACKTRACE_POSIX_SOURCES persist/posixstacktrace.cpp)

# Logic that needs no widget: the serial layer, the worker threads, text conversions and file formats.
set(CORE_SOURCES
    persist/failure.cpp
    persist/configpath.cpp
    persist/settingsdoc.cpp
    persist/settingstable.cpp
    persist/layoutenvelope.cpp
    persist/savefile.cpp
    persist/settingsfile.cpp
    persist/except_logger.cpp
    serial/serialport.cpp
    serial/portlist.cpp
    serial/readerthread.cpp
    serial/linescontrol.cpp
    serial/modemwatch.cpp
    serial/devicewatch.cpp
    serial/reconnectwatch.cpp
    serial/linkcontrol.cpp
    log/pane/lineframer.cpp
    serial/remoteports.cpp
    log/pane/logtext.cpp
    log/engine/linewrap.cpp
    log/engine/asciibreaks.cpp
    log/engine/heightindex.cpp
    log/pane/rxbacklog.cpp
    log/search/logsearch.cpp
    log/pane/savedlog.cpp
    log/file/logfilewriter.cpp
    log/pane/logsink.cpp
    log/search/findcontrol.cpp
    terminal/terminalcontrol.cpp
    transmit/payload.cpp
    transmit/lineending.cpp
    transmit/sendhistory.cpp
    transmit/csv.cpp
    transmit/quicksendrows.cpp
    transmit/localeencoding.cpp
    transmit/textfile.cpp
    transmit/filesource.cpp
    transmit/loopsendthread.cpp
    transmit/sendwriter.cpp
    transmit/sendqueue.cpp
    transmit/sendpane.cpp
    transmit/quicksendcontrol.cpp
    app/chromegeometry.cpp
    app/chromecontrol.cpp
    app/fontchoice.cpp
    terminal/vtparser.cpp
    terminal/terminalscreen.cpp
    terminal/terminalsequences.cpp
    terminal/terminalkeys.cpp
    plot/plotgrammar.cpp
    plot/plotseries.cpp
    plot/plotdata.cpp
    plot/plotframe.cpp
    plot/plotticks.cpp
    plot/plotcontrol.cpp
    plot/plotexport.cpp

    transfer/transferengine.cpp
    transfer/transfercrc.cpp
    transfer/xmodemframe.cpp
    transfer/xmodemsender.cpp
    transfer/xmodemreceiver.cpp
    transfer/zmodemframe.cpp
    transfer/zmodemreader.cpp
    transfer/zmodemsession.cpp
    transfer/zmodemsender.cpp
    transfer/zmodemreceiver.cpp
    transfer/zmodemsniffer.cpp
    transfer/receivedname.cpp
    transfer/transfersession.cpp)
set(CORE_WIN32_SOURCES serial/winportprobe.cpp log/file/winappendfile.cpp)
set(CORE_POSIX_SOURCES serial/portprobe.cpp serial/locktable.cpp serial/permissionhint.cpp log/file/posixappendfile.cpp)

# The main window, its handlers (which live in the folder of their subsystem) and the widgets.
set(UI_SOURCES
    app/mainwindow.cpp app/mainwindow.ui app/topbar.cpp app/chrome.cpp app/theme.cpp app/menus.cpp app/application.cpp
    serial/seriallink.cpp serial/remotelink.cpp serial/portdiscovery.cpp serial/lineshandlers.cpp serial/reconnect.cpp
    log/pane/logpane.cpp log/engine/linechange.cpp log/engine/loglayout.cpp log/engine/rowindent.cpp log/pane/logedit.cpp log/pane/logannouncer.cpp log/pane/logaccessible.cpp log/search/documenttext.cpp log/search/matchhighlight.cpp log/search/find.cpp log/file/logfile.cpp
    terminal/terminalpane.cpp
    plot/plothandlers.cpp widgets/plotview.cpp widgets/plotpanel.cpp
    transmit/textforms.cpp transmit/sendpanel.cpp transmit/sendrecall.cpp transmit/historykeys.cpp transmit/enterkey.cpp transmit/quicksend.cpp transmit/quicksendcells.cpp transmit/quicksendfile.cpp
    persist/settings.cpp persist/layout.cpp
    transfer/transferpane.cpp
    widgets/animationswitchbutton.cpp widgets/balloontip.cpp widgets/combo.cpp widgets/elidedlineedit.cpp
    widgets/findbar.cpp widgets/rename_dailog.cpp widgets/sendprogress.cpp widgets/tablewidget.cpp widgets/toolbutton.cpp
    widgets/linelamp.cpp widgets/linespanel.cpp widgets/logfileindicator.cpp widgets/terminalview.cpp widgets/terminalaccessible.cpp
    resources/resources.qrc)

set(PROGRAM_SOURCES app/main.cpp)

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    set(files ${SERIALCORE_SOURCES} ${SERIALCORE_WIN32_SOURCES} ${STACKTRACE_WIN32_SOURCES} ${CORE_SOURCES}
              ${CORE_WIN32_SOURCES} ${UI_SOURCES} ${PROGRAM_SOURCES})
    list(FILTER files INCLUDE REGEX "\\.cpp$")
    list(SORT files)
    list(JOIN files "\n" text)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endif()
