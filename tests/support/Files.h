#pragma once
// Whole files in and out, for fixtures that put the program's files in a folder and read them back.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace twtest {

// Fails the calling test (gtest) when the file cannot be written.
inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Empty when the file cannot be read.
inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace twtest
