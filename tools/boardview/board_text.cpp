/*
 * Renders a board state as plain text. Each team becomes a column of lines, a header and a title
 * line followed by its rows, and the two columns are then joined line by line. The score goes
 * above them when there is one, and the latest unreadable lines go below.
 */
#include "tools/boardview/board_text.h"

#include <algorithm>

#include <QStringList>

#include "records/visible_bytes.h"

namespace {

const QString columnSeparator = QStringLiteral("   |   ");

QString header(const QString& title, const TeamBoard& team) {
    const QString fouls = team.teamFouls ? QString::number(*team.teamFouls) : QStringLiteral("-");
    return QStringLiteral("%1  Teamfouls %2").arg(title, fouls);
}

QString mark(bool set, char16_t sign) {
    return set ? QString(QChar(sign)) : QStringLiteral(" ");
}

// A written row is 32 characters wide while its values fit their fields:
// 1+1+2+1+1+1+3+1+13+1+2+1+3+1. The name is cut at 13, but numbers are not cut. columnWidth in
// renderBoardText has to match this sum.
QString rowText(const BoardRow& row, int index, bool last) {
    if (!row.written)
        return QStringLiteral("%1 %2").arg(mark(last, u'>')).arg(index, 2);
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7%8")
        .arg(mark(last, u'>'))
        .arg(index, 2)
        .arg(mark(row.onCourt, u'*'))
        .arg(row.nr, 3)
        .arg(row.name.leftJustified(13, u' ', true))
        .arg(row.fouls, 2)
        .arg(row.points, 3)
        .arg(mark(row.ambiguous, u'?'));
}

QStringList teamColumn(const BoardState& board, BoardSide team, const QString& title) {
    const TeamBoard& side = board.team(team);
    QStringList lines{header(title, side), QStringLiteral("  Zl   Nr Name           F Pkt")};
    for (int index = 0; index < static_cast<int>(side.rows.size()); ++index) {
        // Before the first row line lastUpdated() is empty, which equals no row, so nothing is
        // marked.
        const bool last = board.lastUpdated() == BoardRowRef{team, index};
        lines << rowText(side.rows[index], index, last);
    }
    return lines;
}

} // namespace

QString renderBoardText(const BoardState& board, int undecodableShown) {
    const QStringList home = teamColumn(board, BoardSide::Home, QStringLiteral("HEIM"));
    const QStringList guest = teamColumn(board, BoardSide::Guest, QStringLiteral("GAST"));
    QStringList out;
    if (const auto score = board.score())
        out << QStringLiteral("Spielstand %1 : %2").arg(score->home).arg(score->guest);
    constexpr int columnWidth = 32;
    // The teams can differ in length when a line addressed a high row; the shorter column is
    // filled with blanks.
    for (qsizetype i = 0; i < std::max(home.size(), guest.size()); ++i) {
        const QString left = i < home.size() ? home[i] : QString();
        const QString right = i < guest.size() ? guest[i] : QString();
        QString line = left.leftJustified(columnWidth) + columnSeparator + right;
        while (line.endsWith(u' '))
            line.chop(1);
        out << line;
    }
    const auto& bad = board.undecodable();
    if (!bad.empty()) {
        out << QStringLiteral("Unlesbare Zeilen: %1").arg(board.undecodableCount());
        const auto shown = std::min<std::size_t>(bad.size(), std::max(undecodableShown, 0));
        // Starts at the newest entries: with 8 kept and 5 to show, it begins at index 3. A
        // negative undecodableShown counts as 0.
        for (auto it = bad.end() - static_cast<std::ptrdiff_t>(shown); it != bad.end(); ++it)
            out << QStringLiteral("  %1 (%2)").arg(visibleBytes(it->bytes), it->reason);
    }
    return out.join(u'\n') + u'\n';
}
