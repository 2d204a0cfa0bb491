#include "game_replies.h"

#include <stdexcept>
#include <string>

#include <QDir>
#include <QFile>

QString FixtureReply(const char* fileName) {
    QFile file(QDir(QStringLiteral(GAME_FIXTURES_DIR)).filePath(QString::fromUtf8(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + fileName);
    return QString::fromUtf8(file.readAll());
}

TPlayer PlayerRow(const char* name, const char* code, const char* nr, int fouls, int score,
                  unsigned marks) {
    return TPlayer{.Name = QString::fromUtf8(name),
                   .Code = QString::fromUtf8(code),
                   .Nr = QString::fromUtf8(nr),
                   .Fouls = fouls,
                   .Score = score,
                   .Active = (marks & MarkActive) != 0,
                   .Changed = (marks & MarkChanged) != 0,
                   .Found = (marks & MarkFound) != 0};
}

TXMLData GameSnapshot() {
    const unsigned fresh = MarkChanged | MarkFound;
    return TXMLData{
        .TeamHomeName = QStringLiteral("Alba Nord"),
        .TeamHomeCode = QStringLiteral("ALB"),
        .TeamHomeScore = 38,
        .TeamHomeFouls = 3,
        .TeamGuestName = QString::fromUtf8("Bären Süd"),
        .TeamGuestCode = QStringLiteral("BAE"),
        .TeamGuestScore = 36,
        .TeamGuestFouls = 1,
        .Player = {PlayerRow("Mustermann, Max", "ALB", "4", 2, 12, fresh | MarkActive),
                   PlayerRow("Özil, Ömer", "ALB", "7", 1, 9, fresh | MarkActive),
                   PlayerRow("Weiß, Jörg", "BAE", "10", 0, 0, fresh),
                   PlayerRow("Schulz, Tom", "BAE", "15", 3, 20, fresh | MarkActive)},
    };
}

void ClearSentMarks(TXMLData& data) {
    for (TPlayer& row : data.Player) {
        if (!row.Code.isEmpty())
            row.Changed = false;
    }
}
