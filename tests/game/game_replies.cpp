/*
 * Supplies the replies and expected values that the game tests compare. A reply is read from the
 * fixtures directory, and the snapshot expected from game.xml is built by hand, row by row through
 * playerRow, so it does not depend on the extraction under test. clearSentMarks then turns such a
 * snapshot into the state a following poll starts from.
 */
#include "game_replies.h"

#include <stdexcept>
#include <string>

#include <QDir>
#include <QFile>

QString fixtureReply(const char* fileName) {
    QFile file(QDir(QStringLiteral(GAME_FIXTURES_DIR)).filePath(QString::fromUtf8(fileName)));
    // Throwing names the missing fixture; an empty text would go on as a reply that is no XML and
    // fail far from the cause.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + fileName);
    return QString::fromUtf8(file.readAll());
}

TPlayer playerRow(const char* name, const char* code, const char* nr, int fouls, int score,
                  unsigned marks, const char* playerCode) {
    // Each flag is tested on its own bit: MarkChanged | MarkFound is 6, which sets Changed and
    // Found and leaves Active and captain false.
    return TPlayer{.Name = QString::fromUtf8(name),
                   .Code = QString::fromUtf8(code),
                   .Nr = QString::fromUtf8(nr),
                   .Fouls = fouls,
                   .Score = score,
                   .Active = (marks & MarkActive) != 0,
                   .Changed = (marks & MarkChanged) != 0,
                   .Found = (marks & MarkFound) != 0,
                   .playerCode = QString::fromUtf8(playerCode),
                   .captain = (marks & MarkCaptain) != 0};
}

TXMLData gameSnapshot() {
    const unsigned fresh = MarkChanged | MarkFound;
    return TXMLData{
        .TeamHomeName = QStringLiteral("Alba Nord"),
        .TeamHomeCode = QStringLiteral("ALB"),
        .TeamHomeScore = 38,
        .teamHomePeriods = {20, 18, 0, 0},
        .TeamHomeFouls = 3,
        .TeamGuestName = QString::fromUtf8("Bären Süd"),
        .TeamGuestCode = QStringLiteral("BAE"),
        .TeamGuestScore = 36,
        .teamGuestPeriods = {15, 21, 0, 0},
        .TeamGuestFouls = 1,
        .Player = {playerRow("Mustermann, Max", "ALB", "4", 2, 12, fresh | MarkActive | MarkCaptain,
                             "A1"),
                   playerRow("Özil, Ömer", "ALB", "7", 1, 9, fresh | MarkActive, "A2"),
                   playerRow("Weiß, Jörg", "BAE", "10", 0, 0, fresh, "B1"),
                   playerRow("Schulz, Tom", "BAE", "15", 3, 20, fresh | MarkActive, "B2")},
    };
}

void clearSentMarks(TXMLData& data) {
    for (TPlayer& row : data.Player) {
        // A row without a team code keeps its Changed mark.
        if (!row.Code.isEmpty())
            row.Changed = false;
    }
}
