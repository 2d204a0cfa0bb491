#include "board/board_lines.h"

namespace {

const char homeRowCommand[] = "\x1B` 0";
const char guestRowCommand[] = "\x1B"
                               "a 0";

// Values up to 9 get a space in front so that the usual field is two characters wide;
// longer values are written whole, never cut.
QByteArray twoWide(std::int32_t value) {
    QByteArray digits = QByteArray::number(value);
    if (value <= 9)
        digits.prepend(' ');
    return digits;
}

// Text from the statistics server must not be able to end a line early or start a command
// of its own on the board: control characters become blanks, one for one.
QString blankControls(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text;
}

QString jerseyField(const QString& nr) {
    const QString safe = blankControls(nr);
    return safe.size() == 2 ? safe : QLatin1Char(' ') + safe;
}

// The name is cut to the field in characters first; a character that converts to several
// bytes (a ligature spelled out) or to none must not shift the rest of the line, so the
// converted field is then brought to exactly its width. The board's code page has one byte a
// character, so the cut falls between characters.
QByteArray nameField(const QString& spelledName, AnsiText& ansi) {
    const QString field =
        (blankControls(spelledName) + QString(16, QLatin1Char(' '))).left(nameFieldWidth);
    QByteArray bytes = ansi.encode(field);
    if (bytes.size() > nameFieldWidth)
        bytes.truncate(nameFieldWidth);
    while (bytes.size() < nameFieldWidth)
        bytes.append(' ');
    return bytes;
}

} // namespace

QByteArray playerLine(BoardTeam team, const TPlayer& row, int boardRow, const QString& spelledName,
                      AnsiText& ansi) {
    // Built as bytes: only the texts from the server need the code-page conversion.
    QByteArray line;
    line.reserve(32);
    line += team == BoardTeam::Home ? homeRowCommand : guestRowCommand;
    line += ansi.encode(jerseyField(row.Nr));
    line += QByteArray::number(row.Fouls);
    line += twoWide(row.Score);
    line += row.Active ? '1' : '0';
    line += twoWide(boardRow);
    line += nameField(spelledName, ansi);
    line += '\r';
    return line;
}

QByteArray teamFoulLine(BoardTeam team, std::int32_t fouls) {
    return QByteArray(team == BoardTeam::Home ? "\x1B"
                                                "b "
                                              : "\x1B"
                                                "c ") +
           QByteArray::number(fouls) + '\r';
}
