#pragma once

#include <QString>

/// A folder in which nobody can create a file, root included: no write permission, and for
/// root, who ignores it, the immutable attribute (where the file system has one). Undone
/// when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Whether creating a file there fails now; a test skips when it does not.
    bool refusesNewFiles() const;

private:
    bool setImmutable(bool on) const;

    QString path_;
    bool immutable_ = false;
};
