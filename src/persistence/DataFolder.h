#pragma once
// Where Tintwise.ini and palettes.xml live.
#include "persistence/FileSystem.h"

#include <QString>

namespace tw {

// The folder for both files: the program's own folder when files can be made in it; otherwise (a
// program installed into a system folder) `configFolder`, which is created when missing and, the first
// time, given a copy of the palettes.xml beside the program. A copy already there is the user's and is
// never replaced. When the configuration folder cannot be made or seeded, the program's folder is the
// answer all the same: its palettes can still be read, only saving them will fail.
QString ChooseDataFolder(const QString& programFolder, const QString& configFolder,
                         const TFileSystem& fs = TFileSystem());

} // namespace tw
