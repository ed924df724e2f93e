#pragma once
// Where Tintwise.ini and palettes.xml live.
#include "persistence/FileSystem.h"

#include <QString>

namespace tw {

// The folder for both files.
//
// An installed program has its shipped files in `sharedFolder` (<prefix>/share/tintwise, found from the
// program's own folder so that any prefix works): its files live in `configFolder`, whether or not the
// program's folder happens to be writable. A program in a build tree (no `sharedFolder`) keeps them in
// its own folder when files can be made there, and in `configFolder` otherwise.
//
// The configuration folder is created when missing and, the first time, given a copy of the shipped
// palettes.xml and of a Tintwise.ini that lies beside it (a read-only program folder's settings are the
// starting point of the user's); a copy already there is the user's and is never replaced. When it cannot be made or
// seeded, the folder the palettes were shipped in is the answer all the same: they can still be read,
// only saving them will fail.
QString ChooseDataFolder(const QString& programFolder, const QString& sharedFolder,
                         const QString& configFolder, const TFileSystem& fs = TFileSystem());

} // namespace tw
