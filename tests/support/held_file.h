#pragma once

#include <QByteArray>
#include <QString>

#include "common/file_write.h"

/// Another program reading a file and holding it open, sharing reading and writing but not
/// its deletion, as Windows readers commonly do: the system then refuses to remove or rename
/// the file or to rename anything over it. On Windows a real handle makes the system refuse
/// (under wine also a reader that shares deletion does); on Linux, where an open file never
/// stops a rename, the steps of `replace()` refuse for every file held at the time.
class HeldFile {
public:
    /// Holds the file, which must exist, while this object lives.
    explicit HeldFile(QString path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    /// Whether the file is held; a test fails when it is not.
    bool isHeld() const;
    /// What the reader reads from the start through its own handle.
    QByteArray read() const;

    /// The steps as the system takes them while files are held: the system's own on Windows,
    /// on Linux steps that refuse for the files held at the time.
    static FileReplace replace();

private:
    QString path_;
    void* handle_ = nullptr; // Windows: the reader's handle
};
