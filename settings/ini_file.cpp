#include "settings/ini_file.h"

#include <utility>

#include <QDir>
#include <QFile>

#include "common/int_conversion.h"
#include "settings/ini_text.h"

namespace {

// A missing file reads as empty; nullopt means it is there and cannot be read.
std::optional<QByteArray> loadText(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

// A temporary file beside the old one, renamed over it: a crash leaves either the old file
// or the new one, never a part. In place only where a reader holds the file so that the
// system refuses the rename.
void replaceText(const QString& path, const QByteArray& text, const FileReplace& replace) {
    try {
        writeWholeFile(path, text, replace);
    } catch (const FileWriteError&) {
        throw IniWriteError(path);
    }
}

} // namespace

IniWriteError::IniWriteError(const QString& path)
    : std::runtime_error(QStringLiteral("In %1 kann nicht geschrieben werden")
                             .arg(QDir::toNativeSeparators(path))
                             .toStdString()) {}

// An unreadable file is read like a missing one: every key takes its default.
IniFile::IniFile(const QString& path, FileReplace replace)
    : path_(path), replace_(std::move(replace)) {
    take(loadText(path).value_or(QByteArray()));
}

void IniFile::take(QByteArray text) {
    text_ = std::move(text);
    lines_ = parseIniLines(text_);
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    return findIniValue(text_, lines_, section, key);
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

std::int32_t IniFile::ReadInteger(const QString& section, const QString& key,
                                  std::int32_t fallback) const {
    const std::optional<QString> text = value(section, key);
    return text ? strToIntDef(*text, fallback) : fallback;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& section) const {
    return hasIniSection(lines_, section);
}

bool IniFile::keyExists(const QString& section, const QString& key) const {
    return value(section, key).has_value();
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Rewriting a file we could not read would drop everything else in it.
    const std::optional<QByteArray> current = loadText(path_);
    if (!current)
        throw IniWriteError(path_);
    QByteArray text = setIniValue(*current, section, key, value);
    replaceText(path_, text, replace_);
    take(std::move(text));
}

void IniFile::WriteInteger(const QString& section, const QString& key, std::int32_t value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
