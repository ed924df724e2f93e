#pragma once
// Saving a whole file so that it is always either the old file or the new one, never a truncated mix.
#include "persistence/FileSystem.h"

#include <QByteArray>
#include <QString>

namespace tw {

// Replaces the content of `fileName` by `bytes`: they go to a temporary file in the same folder, which
// then takes the name in one rename. An existing file keeps its permissions; a link keeps pointing where
// it did. A file that exists with no write bit at all is refused, even for root, so that read-only means
// read-only. Throws EFileError on any failure, leaving the file byte for byte as it was and no temporary
// file behind.
void SaveFileAtomically(const QString& fileName, const QByteArray& bytes,
                        const TFileSystem& fs = TFileSystem());

} // namespace tw
