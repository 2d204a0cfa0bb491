#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

/// Converts text to the board's 8-bit code page: the system's ANSI code page on Windows,
/// Windows-1252 elsewhere. A character the code page lacks becomes its nearest character
/// where there is one (which may be several characters or none), else "?": here by the C
/// library's transliteration; on Windows as Unicode spells it out (a ligature its letters, a
/// letter with marks its base letter, a stray mark nothing), else by the system's best fit.
/// On a Western system both give the same bytes for the letters of names.
class AnsiText {
public:
    AnsiText();
    ~AnsiText();
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;

    /// The text as 8-bit bytes.
    QByteArray encode(const QString& text);

private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
};
