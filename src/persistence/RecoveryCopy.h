#pragma once
// Where palettes go that could not be saved when nobody was there to be asked (the end of a session): a
// file of their own beside palettes.xml, in the same format, so that nothing the user collected is lost
// and the copy can take palettes.xml's place.
#include "persistence/FileSystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tw {

// Writes `bytes` to a new file beside `fileName` ("palettes.xml" gives
// "palettes.recovered-20261218-105322.xml" for `when`, then "-2", "-3" … while that name is taken) and
// returns its full path. The file is created exclusively: nothing that exists, a link included, is ever
// opened or replaced. Throws EFileError when no such file can be made or written; a file it made and
// could not fill is removed.
QString WriteRecoveryCopy(const QString& fileName, const QByteArray& bytes, const QDateTime& when,
                          const TFileSystem& fs = TFileSystem());

} // namespace tw
