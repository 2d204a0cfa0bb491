#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// A fresh folder that holds "Lisquor.ini", removed with everything in it afterwards.
class TempIni {
public:
    /// The settings file's full path; the file does not exist until written.
    QString path() const;
    /// The folder the file lives in.
    QString folder() const { return dir_.path(); }
    /// Replaces the file's bytes.
    void write(const QByteArray& text) const;
    /// The file's bytes; empty when it is missing.
    QByteArray read() const;

private:
    QTemporaryDir dir_;
};
