#pragma once

#include <QString>

/// A folder in which nobody can create a file, root included: no write permission, and for
/// root, who ignores it, the immutable attribute (where the file system has one). On Windows
/// an entry that denies everyone adding files (wine keeps it without enforcing it). Undone
/// when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Whether creating a file there fails now; a test skips when it does not.
    bool refusesNewFiles() const;
    /// Why a folder may still take files, for the skip.
    static const char* whyItMayNot();

private:
    bool setImmutable(bool on) const;
    void denyNewFiles();
    void restoreAccess();

    QString path_;
    bool immutable_ = false;
    void* savedSecurity_ = nullptr; // Windows: the folder's security descriptor before
};
