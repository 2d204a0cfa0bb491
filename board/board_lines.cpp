#include "board/board_lines.h"

namespace {

const QString homeRowCommand = QStringLiteral("\x1B` 0");
const QString guestRowCommand = QStringLiteral("\x1B"
                                               "a 0");

// Values up to 9 get a space in front so that the usual field is two characters wide;
// longer values are written whole, never cut.
QString TwoWide(std::int32_t value) {
    const QString digits = QString::number(value);
    return value <= 9 ? QLatin1Char(' ') + digits : digits;
}

// Text from the statistics server must not be able to end a line early or start a command
// of its own on the board: control characters become blanks, one for one.
QString BlankControls(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text;
}

QString JerseyField(const QString& nr) {
    const QString safe = BlankControls(nr);
    return safe.size() == 2 ? safe : QLatin1Char(' ') + safe;
}

// The name is cut to the field in characters first; a character that converts to several
// bytes (a ligature spelled out) or to none must not shift the rest of the line, so the
// converted field is then brought to exactly its width.
QByteArray NameField(const QString& spelledName, AnsiText& ansi) {
    const QString field =
        (BlankControls(spelledName) + QString(16, QLatin1Char(' '))).left(nameFieldWidth);
    QByteArray bytes = ansi.Encode(field);
    if (bytes.size() > nameFieldWidth)
        bytes.truncate(nameFieldWidth);
    while (bytes.size() < nameFieldWidth)
        bytes.append(' ');
    return bytes;
}

} // namespace

QByteArray PlayerLine(BoardTeam team, const TPlayer& row, int boardRow, const QString& spelledName,
                      AnsiText& ansi) {
    const QString head = (team == BoardTeam::Home ? homeRowCommand : guestRowCommand) +
                         JerseyField(row.Nr) + QString::number(row.Fouls) + TwoWide(row.Score) +
                         (row.Active ? QLatin1Char('1') : QLatin1Char('0')) + TwoWide(boardRow);
    return ansi.Encode(head) + NameField(spelledName, ansi) + '\r';
}

QByteArray TeamFoulLine(BoardTeam team, std::int32_t fouls) {
    return QByteArray(team == BoardTeam::Home ? "\x1B"
                                                "b "
                                              : "\x1B"
                                                "c ") +
           QByteArray::number(fouls) + '\r';
}
