#pragma once
// Saving a whole file so that it is always either the old file or the new one, never a truncated mix.
#include "persistence/FileSystem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tw {

// Replaces the content of `fileName` by `bytes`: they go to a temporary file in the same folder, which
// then takes the name in one rename. An existing file keeps its permissions; a link keeps pointing where
// it did. A file that exists with no write bit at all is refused, even for root, so that read-only means
// read-only. Throws EFileError on any failure, leaving the file byte for byte as it was and no temporary
// file behind.
void SaveFileAtomically(const QString& fileName, const QByteArray& bytes,
                        const TFileSystem& fs = TFileSystem());
// The same for a file only its owner may read (a secret): the new file has mode 0600 from the moment it
// exists, whatever the old one had.
void SavePrivateFileAtomically(const QString& fileName, const QByteArray& bytes,
                               const TFileSystem& fs = TFileSystem());

// The temporary file's name for a save of `fileName` by process `pid`: ".<name>.tintwise-save-<pid>-<tag>"
// beside the file, so that one left by a process that died is known for what it is.
QByteArray TemporaryFileName(const QByteArray& fileName, qint64 pid, const QByteArray& tag);

// Removes from `folder` the temporary files that saves of the files named `names` left when their
// process died (killed, or the machine stopped). Only plain files of that exact pattern whose process is
// gone, or that are older than an hour, are removed; nothing else in the folder is touched. Returns how
// many were removed.
int ReclaimTemporaryFiles(const QString& folder, const QStringList& names);

} // namespace tw
