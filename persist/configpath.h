// persist/configpath.h — the settings folder: ~/.kolvane on POSIX systems, Settings beside the
// executable on Windows.
#pragma once

#include <QString>

// The folder path, decided once per run.
QString config_root();
// Creates the settings folder (and missing parents) when it is not an existing folder.
// Returns false when it could not be made; callers then fail on the file itself.
bool ensure_root();
// The full path of a file in the settings folder; ensures the folder first.
QString get_config_path(const QString &file_name);
