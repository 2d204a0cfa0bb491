#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

/// The most UTF-16 code units a read returns of one value.
inline constexpr qsizetype maxIniValueLength = 2047;

/// One line of INI text (UTF-8 bytes), located by byte offsets into that text.
struct IniLine {
    enum class Kind { Other, Section, Key };

    Kind kind = Kind::Other;
    /// First byte of the line.
    qsizetype begin = 0;
    /// First byte of its line end, or the end of the text.
    qsizetype end = 0;
    /// First byte after its line end.
    qsizetype next = 0;
    /// Key lines: first byte of the value, after "=" and the blanks that follow it.
    qsizetype valueBegin = 0;
    /// Section or key name without surrounding blanks, letter case as written.
    QString name;
};

/// Splits INI text into lines (CR LF, LF or CR ends one) and tells section lines ("[name]"),
/// key lines ("key=value") and all other lines (comments, blanks, lines without "=") apart.
std::vector<IniLine> parseIniLines(const QByteArray& text);

/// A value as a read returns it: without surrounding blanks, without one pair of enclosing
/// single or double quotation marks, cut to maxIniValueLength.
QString iniValueFromRaw(QStringView raw);

/// The key's value in the section, names matched without letter case; nullopt when the
/// section or the key is missing. A key that is present with an empty value gives "".
std::optional<QString> findIniValue(const QByteArray& text, QStringView section, QStringView key);

/// The same on lines the text was split into once, for many lookups in one text.
std::optional<QString> findIniValue(const QByteArray& text, const std::vector<IniLine>& lines,
                                    QStringView section, QStringView key);

/// Whether a section of this name, matched without letter case, is present.
bool hasIniSection(const QByteArray& text, QStringView section);
/// The same on lines the text was split into once.
bool hasIniSection(const std::vector<IniLine>& lines, QStringView section);

/// The text with the key set to the value; every other byte stays as it was. An existing key
/// is changed in place; a new key goes after the last key line of its section; a new section
/// goes to the end of the text. The value is written up to its first line break: a value is
/// one line, and never adds a key or a section of its own.
QByteArray setIniValue(const QByteArray& text, QStringView section, QStringView key,
                       QStringView value);
