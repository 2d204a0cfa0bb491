#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

/// Converts text to the board's 8-bit code page. On Windows that is the system's ANSI code
/// page where it is a single-byte one; where the ANSI code page is UTF-8 (Windows' "Unicode
/// UTF-8" switch) or a double-byte one of East Asia, the board gets Windows-1252, as it does
/// from every other system. A character the code page lacks becomes its nearest character
/// where there is one (which may be several characters or none), else "?": here by the C
/// library's transliteration; on Windows as Unicode spells it out (a ligature its letters, a
/// letter with marks its base letter, a stray mark nothing), else by the system's best fit.
/// On a Western system both give the same bytes for the letters of names. Every character
/// is one byte, so a cut after any byte falls between characters.
class AnsiText {
public:
    /// For the system's ANSI code page.
    AnsiText();
#ifdef Q_OS_WIN
    /// For the given ANSI code page, as GetACP() names it.
    explicit AnsiText(unsigned ansiCodePage);
#endif
    ~AnsiText();
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;

    /// The text as 8-bit bytes.
    QByteArray encode(const QString& text);

    /// The code page of the bytes, as Windows numbers them: 1252 for Windows-1252.
    unsigned codePage() const;

private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
};

#ifdef Q_OS_WIN
/// The board's code page on a system with this ANSI code page: that code page when it has one
/// byte for every character, else (UTF-8, a double-byte code page, one the system does not
/// know) Windows-1252.
unsigned boardCodePage(unsigned ansiCodePage);
#endif
