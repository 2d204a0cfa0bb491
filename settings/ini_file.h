#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <vector>

#include <QByteArray>
#include <QString>

#include "common/file_write.h"
#include "settings/ini_text.h"

/// The settings file could not be written; the message names the file.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString& path);
};

/// An INI file on disk, UTF-8. The file is read once, when the object is made, and every
/// read looks at that text. Each write reads the file as it is on disk then, changes one
/// value and replaces the file at once, so a write that succeeded stays written whatever
/// happens after it, and a change made on disk meanwhile is kept; later reads see the result.
/// Where another program holds the file so that it cannot be replaced, it is written in place.
class IniFile {
public:
    /// Reads the file; a missing or unreadable file reads as empty. Creates nothing.
    explicit IniFile(const QString& path, FileReplace replace = {});

    /// The value, or the fallback when the file, the section or the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    /// The value as an integer, or the fallback when there is none or it is not a number.
    std::int32_t ReadInteger(const QString& section, const QString& key,
                             std::int32_t fallback) const;
    /// ReadInteger with 1 or 0 as fallback; any number other than 0 is true.
    bool ReadBool(const QString& section, const QString& key, bool fallback) const;
    /// Whether the section is present.
    bool sectionExists(const QString& section) const;
    /// Whether the key is present in the section, with or without a value.
    bool keyExists(const QString& section, const QString& key) const;

    /// Sets the value, creating the file, section and key as needed; throws IniWriteError.
    void WriteString(const QString& section, const QString& key, const QString& value);
    /// WriteString of the decimal text.
    void WriteInteger(const QString& section, const QString& key, std::int32_t value);
    /// WriteString of "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);

    /// The file's full path.
    const QString& path() const { return path_; }

private:
    std::optional<QString> value(const QString& section, const QString& key) const;

    void take(QByteArray text);

    QString path_;
    FileReplace replace_;
    QByteArray text_;
    std::vector<IniLine> lines_; // text_ split once for all the reads
};
