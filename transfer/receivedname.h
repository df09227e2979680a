// transfer/receivedname.h — where a received file goes: the sender's name made safe for the folder,
// and a free name beside the files already there, so that none is ever overwritten.
#pragma once

#include <QString>

// The sender's name without any folder ("../../x" and "C:\\x" give "x"), without characters a file
// name cannot hold, and not a Windows device's ("NUL.txt" gives "_NUL.txt"); `fallback` when nothing is
// left.
QString safeFileName(const QString &sent, const QString &fallback);
// `name` when no file of that name is in `folder`, else "name (1).ext", "name (2).ext" and so on.
QString freeFileName(const QString &folder, const QString &name);
