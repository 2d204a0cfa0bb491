/*
 * Builds game documents, some from scripted server replies and some from fields set by hand, and
 * passes each to the functions that make the score table, the player table and the game XML. Data
 * runs from a poll struct through reply text and a game state to the document, then out through
 * the formats. Qt parses the JSON again, while small readers written here turn the CSV and XML
 * bytes back into rows and elements. Expected rows are rebuilt from the document itself, so a
 * wrong document would agree with its tables; literal figures in the first test cover that.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "feed/feed_document.h"
#include "feed/feed_titles.h"
#include "game/reply_extraction.h"
#include "support/qt_printing.h"

// The title tools' tables and the XML are read back as a tool reads them (a JSON parser, an
// RFC 4180 reader, an XML reader) and held against the document of the same poll.

namespace {

struct TitlesPlayer {
    QString code;
    QString team;
    QString number;
    QString name;
    int points = 0;
    int fouls = 0;
};

// The defaults are the first poll of the scripted game; the first test copies them and changes
// some fields for the second. The names carry what the formats must escape: commas and quotes for
// CSV, angle brackets and an ampersand for XML, umlauts for UTF-8. The home side has two quarters
// and the guest side three, so sides of unequal length are covered too.
struct TitlesPoll {
    QStringList homeQuarters{QStringLiteral("21"), QStringLiteral("17")};
    QStringList guestQuarters{QStringLiteral("19"), QStringLiteral("8"), QStringLiteral("2")};
    // Player codes of both teams in one text; the same text goes into both PARTIALS blocks.
    QString onCourt = QStringLiteral("h1,g2");
    // The mark (*) is on h1 here and on g1 in the second poll, and the captain flag is expected to
    // move with it. Numbers are text, since 00 as an integer would turn into 0.
    std::vector<TitlesPlayer> players{
        {QStringLiteral("h1"), QStringLiteral("KRW"), QStringLiteral("00"),
         QStringLiteral("Mustermann, Max (*)"), 12, 2},
        {QStringLiteral("h2"), QStringLiteral("KRW"), QStringLiteral("7"),
         QStringLiteral("Bäcker, \"Jo\" Jörg"), 4, 5},
        {QStringLiteral("g1"), QStringLiteral("OES"), QStringLiteral("23"),
         QStringLiteral("Ölmann, Ändi"), 19, 1},
        {QStringLiteral("g2"), QStringLiteral("OES"), QStringLiteral("4"),
         QStringLiteral("<b>Nowak</b> & Söhne"), 0, 0},
    };
};

// Quarters are numbered from 1 by their place in the list: 21 and 17 give Q1 and Q2 and no Q3
// element at all, so a quarter not yet played is absent rather than empty.
void writeTitlesPartials(QXmlStreamWriter& xml, const QString& name, const QString& code,
                         const QString& onCourt, const QStringList& quarters) {
    xml.writeStartElement(QStringLiteral("PARTIALS"));
    xml.writeTextElement(QStringLiteral("TEAMNM"), name);
    xml.writeTextElement(QStringLiteral("TEAMCD"), code);
    xml.writeTextElement(QStringLiteral("PLAYING"), onCourt);
    for (qsizetype quarter = 0; quarter < quarters.size(); ++quarter)
        xml.writeTextElement(QStringLiteral("Q%1").arg(quarter + 1), quarters[quarter]);
    xml.writeEndElement();
}

// Written by an XML writer, so that every name is escaped as the server escapes it.
QString titlesReplyOf(const TitlesPoll& poll) {
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartElement(QStringLiteral("dsTV"));
    // The first block is expected under home and the second under guest. No team total is written,
    // so a score has to come from the quarters, 21 + 17 = 38 for the home side of the default
    // poll.
    writeTitlesPartials(xml, QStringLiteral("Krähenwinkel, \"Die Krähen\""), QStringLiteral("KRW"),
                        poll.onCourt, poll.homeQuarters);
    writeTitlesPartials(xml, QStringLiteral("Oberes Tal <1>"), QStringLiteral("OES"), poll.onCourt,
                        poll.guestQuarters);
    xml.writeStartElement(QStringLiteral("FOULS"));
    xml.writeTextElement(QStringLiteral("TEAMAPERIOD"), QStringLiteral("3"));
    xml.writeTextElement(QStringLiteral("TEAMBPERIOD"), QStringLiteral("5"));
    xml.writeEndElement();
    for (const TitlesPlayer& player : poll.players) {
        xml.writeStartElement(QStringLiteral("STATS"));
        xml.writeTextElement(QStringLiteral("PLYRCD"), player.code);
        xml.writeTextElement(QStringLiteral("PLYRNM"), player.name);
        xml.writeTextElement(QStringLiteral("PLYEQP"), player.team);
        xml.writeTextElement(QStringLiteral("PLYDRSL"), player.number);
        xml.writeTextElement(QStringLiteral("PNTS"), QString::number(player.points));
        xml.writeTextElement(QStringLiteral("CM"), QString::number(player.fouls));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return text;
}

// The document after the replies, as the window builds it.
QJsonObject titlesDocumentAfter(const std::vector<QString>& replies) {
    // All replies go into the same game, so a later one meets the state an earlier one left. That
    // is how the first test can see h2 gone and the captain changed after the second poll.
    TXMLData game;
    for (const QString& reply : replies)
        EXPECT_TRUE(ApplyReply(game, reply).proceed);
    const FeedStatus status{FeedLink::Connected, HealthColour::Green,
                            QDateTime(QDate(2026, 12, 17), QTime(20, 15, 3, 123), Qt::UTC)};
    return feedDocument(game, 0, status);
}

// A document's value as the tables and the XML give it as text.
QString titlesText(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Taken as a whole number, so 21 becomes "21" with no decimal point; a fraction would come out
    // as 0, the default of toInteger.
    if (value.isDouble())
        return QString::number(value.toInteger());
    // A missing key gives empty text as well. The key counts in the first test and the name lists
    // in expectXmlSays tell it apart from a null.
    return value.toString(); // empty for null
}

QJsonArray titlesJsonRows(const QByteArray& bytes) {
    // After a parse error the result is an array with no rows, and the failure is already
    // recorded. EXPECT is used because gtest's ASSERT macros need a function that returns void.
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(parsed.isArray()) << bytes.toStdString();
    for (const QJsonValue& row : parsed.array())
        EXPECT_TRUE(row.isObject());
    return parsed.array();
}

// RFC 4180: every record ends with CRLF; a field in quotes may hold commas, CR, LF and doubled
// quotes, a field without quotes none of them.
std::vector<QStringList> csvRecordsOf(const QByteArray& bytes) {
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte order mark before the header";
    const QString text = QString::fromUtf8(bytes);
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    // One pass with one character of look-ahead; inQuotes decides whether a comma or line break is
    // data or a separator. In """Maxi""" the first quote opens the field, the next two give one
    // quote, two more after Maxi give another, and the last closes it, so the field is "Maxi" with
    // one quote on either side.
    bool inQuotes = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        // Past the end next is a null character, which matches no separator, so a text that stops
        // right after a closing quote is reported too.
        const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
        if (inQuotes) {
            if (c != u'"') {
                field += c;
            } else if (next == u'"') {
                field += c;
                // Steps over the second quote of the pair, which would otherwise be taken for the
                // closing one.
                ++at;
            } else {
                inQuotes = false;
                EXPECT_TRUE(next == u',' || next == u'\r') << "text after a closing quote";
            }
        } else if (c == u'"' && field.isEmpty()) {
            inQuotes = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
        } else if (c == u'\r' && next == u'\n') {
            // CR and LF must stand together to end a record; one of them alone falls through to
            // the last branch and fails there.
            record.append(field);
            field.clear();
            records.push_back(record);
            record.clear();
            ++at;
        } else {
            EXPECT_TRUE(c != u'"' && c != u'\r' && c != u'\n')
                << "unquoted character " << static_cast<int>(c.unicode()) << " at " << at;
            field += c;
        }
    }
    EXPECT_FALSE(inQuotes);
    // Records are stored when their CRLF is met and nowhere else, so an unfinished last line would
    // be missing from the result without this check.
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the last record ends without CRLF";
    return records;
}

// The header row, then a record for each row of the JSON table, field by field.
void expectCsvTable(const QByteArray& csv, const QStringList& columns, const QJsonArray& rows) {
    const std::vector<QStringList> records = csvRecordsOf(csv);
    // Guards the indexing below. A table without rows is the header alone, one record. A failed
    // ASSERT leaves this function only; the test that called it goes on.
    ASSERT_EQ(records.size(), static_cast<std::size_t>(rows.size()) + 1);
    EXPECT_EQ(records[0], columns);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QStringList& record = records[static_cast<std::size_t>(row) + 1];
        ASSERT_EQ(record.size(), columns.size());
        for (qsizetype column = 0; column < columns.size(); ++column)
            EXPECT_EQ(record[column], titlesText(rows[row][columns[column]]))
                << "row " << row << ", " << columns[column].toStdString();
    }
}

// As the reader below fills it, an element ends up with text or with children, not with both.
struct TitlesXmlElement {
    QString name;
    QString text;
    std::vector<TitlesXmlElement> children;
};

// Expects the reader on a start tag and leaves it on the matching end tag. The recursive call for
// a child uses up the child's end tag, so the end tag met in this loop is the element's own.
// Malformed input makes atEnd true, the calls unwind, and titlesXmlRoot reports the error.
TitlesXmlElement readTitlesXmlElement(QXmlStreamReader& reader) {
    TitlesXmlElement element{reader.name().toString(), {}, {}};
    while (!reader.atEnd()) {
        // Text can arrive in several pieces, for example around an entity, so the pieces are
        // appended rather than assigned.
        reader.readNext();
        if (reader.isStartElement())
            element.children.push_back(readTitlesXmlElement(reader));
        else if (reader.isCharacters())
            element.text += reader.text();
        else if (reader.isEndElement())
            break;
    }
    if (!element.children.empty())
        element.text.clear(); // the indentation between children
    return element;
}

TitlesXmlElement titlesXmlRoot(const QByteArray& bytes) {
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        << bytes.left(60).toStdString();
    QXmlStreamReader reader(bytes);
    TitlesXmlElement root;
    // Goes on after the root's end tag, so that stray content behind it is read as well and shows
    // up as an error below.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            root = readTitlesXmlElement(reader);
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return root;
}

// An XPath of child steps below the root, "home/players/player[1]/name"; null when missing.
const TitlesXmlElement* titlesXmlAt(const TitlesXmlElement& root, const QString& path) {
    // Moves down one level for each step and points into root, so the result is valid as long as
    // root lives unchanged.
    const TitlesXmlElement* element = &root;
    for (const QString& step : path.split(u'/')) {
        const qsizetype bracket = step.indexOf(u'[');
        const QString name = bracket < 0 ? step : step.first(bracket);
        // For player[2] the name is player, and "2]" without its last character gives 2; a step
        // without a bracket means the first. The count drops at children of that name alone: from
        // 2 to 1 at the first player and to 0 at the second, which is the match.
        int wanted = bracket < 0 ? 1 : step.sliced(bracket + 1).chopped(1).toInt();
        const TitlesXmlElement* found = nullptr;
        for (const TitlesXmlElement& child : element->children) {
            if (child.name == name && --wanted == 0) {
                found = &child;
                break;
            }
        }
        if (!found)
            return nullptr;
        element = found;
    }
    return element;
}

QString titlesXmlText(const TitlesXmlElement& root, const QString& path) {
    // A wrong path is recorded as a failure and gives an empty text, so the remaining checks still
    // run.
    const TitlesXmlElement* element = titlesXmlAt(root, path);
    EXPECT_NE(element, nullptr) << path.toStdString();
    return element ? element->text : QString();
}

// An object's keys are its child elements, an array's items "player" or "period" elements in
// order, a value the element's text.
void expectXmlSays(const TitlesXmlElement& element, const QJsonValue& value, const QString& path) {
    // The recursion extends the path, so a failure deep in the tree names its place, such as
    // /game/home/players/player[1]/name.
    SCOPED_TRACE(path.toStdString());
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // The keys of a QJsonObject come sorted, so the child names are sorted before the
        // comparison. Being lists, they also differ when an element is written twice. The order of
        // the elements in the XML is not checked.
        QStringList names;
        for (const TitlesXmlElement& child : element.children)
            names.append(child.name);
        names.sort();
        EXPECT_EQ(names, object.keys());
        for (const TitlesXmlElement& child : element.children)
            expectXmlSays(child, object[child.name], path + u'/' + child.name);
        return;
    }
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        // The name follows from the parent element: players holds player, anything else period. A
        // further kind of array in the document needs its own case here.
        const QString itemName =
            element.name == u"players" ? QStringLiteral("player") : QStringLiteral("period");
        // Items are matched by place, so their order counts, and the sizes must agree before the
        // index is used.
        ASSERT_EQ(element.children.size(), static_cast<std::size_t>(items.size()));
        for (qsizetype item = 0; item < items.size(); ++item) {
            const TitlesXmlElement& child = element.children[static_cast<std::size_t>(item)];
            EXPECT_EQ(child.name, itemName);
            expectXmlSays(child, items[item],
                          path + QStringLiteral("/%1[%2]").arg(itemName).arg(item + 1));
        }
        return;
    }
    // For a null the element must be there but empty; that it is there was settled one level up,
    // by the name list or the item count.
    EXPECT_TRUE(element.children.empty());
    EXPECT_EQ(element.text, titlesText(value));
}

// The order matters: the CSV header is compared with this list as it stands, and the second test
// takes field 0 as the home name. Eight fields a side plus link and time make 18.
const QStringList scoreTitleColumns{
    QStringLiteral("homeName"),     QStringLiteral("homeCode"),     QStringLiteral("homeScore"),
    QStringLiteral("homePeriod1"),  QStringLiteral("homePeriod2"),  QStringLiteral("homePeriod3"),
    QStringLiteral("homePeriod4"),  QStringLiteral("homeFouls"),    QStringLiteral("guestName"),
    QStringLiteral("guestCode"),    QStringLiteral("guestScore"),   QStringLiteral("guestPeriod1"),
    QStringLiteral("guestPeriod2"), QStringLiteral("guestPeriod3"), QStringLiteral("guestPeriod4"),
    QStringLiteral("guestFouls"),   QStringLiteral("link"),         QStringLiteral("time")};

const QStringList playerTitleColumns{QStringLiteral("team"),      QStringLiteral("row"),
                                     QStringLiteral("number"),    QStringLiteral("name"),
                                     QStringLiteral("boardName"), QStringLiteral("points"),
                                     QStringLiteral("fouls"),     QStringLiteral("onCourt"),
                                     QStringLiteral("code"),      QStringLiteral("captain")};

// The score row as the document gives it.
QJsonObject scoreRowOf(const QJsonObject& document) {
    QJsonObject row{{QStringLiteral("link"), document[QStringLiteral("link")]},
                    {QStringLiteral("time"), document[QStringLiteral("time")]}};
    for (const QString& side : {QStringLiteral("home"), QStringLiteral("guest")}) {
        const QJsonObject team = document[side].toObject();
        // The column name is the side, the key's first letter in upper case and the rest: home and
        // name give homeName. Assigning a key the document lacks adds nothing to the row.
        for (const QString& key : {QStringLiteral("name"), QStringLiteral("code"),
                                   QStringLiteral("score"), QStringLiteral("fouls")})
            row[side + key.first(1).toUpper() + key.sliced(1)] = team[key];
        const QJsonArray periods = team[QStringLiteral("periods")].toArray();
        // The row must have 18 keys, that is 2 * (4 + periods) + 2, so the document has to list
        // four periods a side even when fewer were played.
        for (qsizetype period = 0; period < periods.size(); ++period)
            row[side + QStringLiteral("Period%1").arg(period + 1)] = periods[period];
    }
    return row;
}

// The players as the document gives them, the home team's first, each with its team.
QJsonArray playerRowsOf(const QJsonObject& document) {
    QJsonArray rows;
    for (const QString& side : {QStringLiteral("home"), QStringLiteral("guest")}) {
        for (const QJsonValue& player : document[side][QStringLiteral("players")].toArray()) {
            // In the document a player's team follows from the nesting; a flat table needs it as a
            // field, added here to a copy of the player.
            QJsonObject row = player.toObject();
            row[QStringLiteral("team")] = side;
            rows.append(row);
        }
    }
    return rows;
}

TEST(FeedTitles, EveryTableSaysWhatTheDocumentSays) {
    // The second poll adds a home quarter, moves the captain's mark and raises g1 from 19 to 21
    // points.
    TitlesPoll second;
    second.homeQuarters.append(QStringLiteral("6"));
    second.players[0].name = QStringLiteral("Mustermann, Max");
    second.players[2].name = QStringLiteral("Ölmann, Ändi (*)");
    second.players[2].points = 21;
    // h2 goes last: erasing index 1 moves g1 from index 2 to 1, and the lines above count on the
    // old places.
    second.players.erase(second.players.begin() + 1);
    const struct {
        const char* what;
        QJsonObject document;
    } cases[] = {
        {"before the first poll", feedDocument({}, 0, {})},
        {"a scripted game", titlesDocumentAfter({titlesReplyOf({}), titlesReplyOf(second)})},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const QJsonObject& document = test.document;

        const QJsonArray score = titlesJsonRows(scoreTitlesJson(document));
        ASSERT_EQ(score.size(), 1);
        EXPECT_EQ(score[0].toObject(), scoreRowOf(document));
        // The comparison above would pass if a key were missing from both the table and the
        // document; the count rules that out.
        EXPECT_EQ(score[0].toObject().keys().size(), scoreTitleColumns.size());
        expectCsvTable(scoreTitlesCsv(document), scoreTitleColumns, score);

        const QJsonArray players = titlesJsonRows(playersTitlesJson(document));
        EXPECT_EQ(players, playerRowsOf(document));
        for (const QJsonValue& player : players)
            EXPECT_EQ(player.toObject().keys().size(), playerTitleColumns.size());
        expectCsvTable(playersTitlesCsv(document), playerTitleColumns, players);

        const TitlesXmlElement game = titlesXmlRoot(gameXml(document));
        EXPECT_EQ(game.name, u"game");
        expectXmlSays(game, document, QStringLiteral("/game"));
    }
    // The scripted game is what the tables show, not only what the document says.
    const QJsonArray players = titlesJsonRows(playersTitlesJson(cases[1].document));
    // h1, g1 and g2 are left, home first, so index 1 is the first guest.
    ASSERT_EQ(players.size(), 3);
    EXPECT_EQ(players[0][QStringLiteral("code")], QStringLiteral("h1"));
    EXPECT_EQ(players[0][QStringLiteral("captain")], false);
    EXPECT_EQ(players[1][QStringLiteral("team")], QStringLiteral("guest"));
    EXPECT_EQ(players[1][QStringLiteral("captain")], true);
    EXPECT_EQ(players[1][QStringLiteral("points")], 21);
    EXPECT_EQ(players[2][QStringLiteral("name")], QStringLiteral("<b>Nowak</b> & Söhne"));
    const QJsonObject score = titlesJsonRows(scoreTitlesJson(cases[1].document))[0].toObject();
    // 21 + 17 + 6 from the quarters. The one home player left has 12 points, so the total cannot
    // have come from the players.
    EXPECT_EQ(score[QStringLiteral("homeScore")], 44);
    EXPECT_EQ(score[QStringLiteral("homePeriod3")], 6);
    EXPECT_EQ(score[QStringLiteral("guestPeriod2")], 8);
    const TitlesXmlElement game = titlesXmlRoot(gameXml(cases[1].document));
    EXPECT_EQ(titlesXmlText(game, QStringLiteral("home/name")),
              QStringLiteral("Krähenwinkel, \"Die Krähen\""));
    EXPECT_EQ(titlesXmlText(game, QStringLiteral("home/players/player[1]/name")),
              QStringLiteral("Mustermann, Max"));
    EXPECT_EQ(titlesXmlText(game, QStringLiteral("guest/players/player[2]/captain")),
              QStringLiteral("false"));
    EXPECT_EQ(titlesXmlText(game, QStringLiteral("home/periods/period[3]")), QStringLiteral("6"));
}

// The document of a home team and one home player, both named `text`.
QJsonObject titlesDocumentNaming(const QString& text) {
    // Fills the game directly instead of through a reply, since some of the texts, such as one
    // with a control character, could not stand in an XML reply at all. The player's Code equals
    // the team's, and the tests look for the player under home.
    TXMLData game;
    game.TeamHomeName = text;
    game.TeamHomeCode = QStringLiteral("KRW");
    TPlayer row;
    row.Name = text;
    row.Code = QStringLiteral("KRW");
    row.Nr = QStringLiteral("7");
    row.Found = true;
    row.playerCode = text;
    game.Player.push_back(row);
    return feedDocument(game, 0, {});
}

TEST(FeedTitles, TextsFromTheServerComeOutIntactInEveryFormat) {
    // Comma, quote, CR and LF each force quotes in CSV. An XML reader turns a raw CR into LF, so
    // the texts with CR survive only as a character reference. The text with an entity must come
    // back letter for letter, not decoded to an ampersand, and the last one ends in a space that
    // must not be trimmed.
    const QString texts[] = {
        QStringLiteral("Mustermann, Max"),
        QStringLiteral("Max \"Maxi\" Mustermann"),
        QStringLiteral("\"Maxi\""),
        QStringLiteral("Max\nMustermann"),
        QStringLiteral("Max\r\nMustermann\r"),
        QStringLiteral("Max\rMustermann"),
        QStringLiteral("<b>&\"x\"</b>"),
        QStringLiteral("&amp; ]]> <!-- x --> '"),
        QString::fromUtf8("Ölmann\tÄndi 🏀 "),
    };
    // Looked up by name, so reordering the player columns leaves these checks valid.
    const qsizetype nameColumn = playerTitleColumns.indexOf(QStringLiteral("name"));
    const qsizetype codeColumn = playerTitleColumns.indexOf(QStringLiteral("code"));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QJsonObject document = titlesDocumentNaming(text);

        const QJsonArray players = titlesJsonRows(playersTitlesJson(document));
        ASSERT_EQ(players.size(), 1);
        EXPECT_EQ(players[0][QStringLiteral("name")].toString(), text);
        EXPECT_EQ(players[0][QStringLiteral("code")].toString(), text);
        EXPECT_EQ(
            titlesJsonRows(scoreTitlesJson(document))[0][QStringLiteral("homeName")].toString(),
            text);

        const std::vector<QStringList> playerRecords = csvRecordsOf(playersTitlesCsv(document));
        // Header and player, even when the text holds CRLF: a break outside quotes would split the
        // record and change the count.
        ASSERT_EQ(playerRecords.size(), 2U);
        ASSERT_EQ(playerRecords[1].size(), playerTitleColumns.size());
        EXPECT_EQ(playerRecords[1][nameColumn], text);
        EXPECT_EQ(playerRecords[1][codeColumn], text);
        const std::vector<QStringList> scoreRecords = csvRecordsOf(scoreTitlesCsv(document));
        ASSERT_EQ(scoreRecords.size(), 2U);
        ASSERT_EQ(scoreRecords[1].size(), scoreTitleColumns.size());
        EXPECT_EQ(scoreRecords[1][0], text);

        const TitlesXmlElement game = titlesXmlRoot(gameXml(document));
        EXPECT_EQ(titlesXmlText(game, QStringLiteral("home/name")), text);
        EXPECT_EQ(titlesXmlText(game, QStringLiteral("home/players/player[1]/name")), text);
        EXPECT_EQ(titlesXmlText(game, QStringLiteral("home/players/player[1]/code")), text);
    }
}

TEST(FeedTitles, XmlStaysWellFormedWhereATextHasCharactersXmlCannotCarry) {
    // XML 1.0 cannot carry these characters even as references, so each is expected as one space
    // with its neighbours unchanged. The first literal is cut in two because B is a hex digit and
    // would be read as part of the escape.
    const struct {
        QString text;
        QString inXml;
    } cases[] = {
        {QStringLiteral("A\x01"
                        "B"),
         QStringLiteral("A B")},
        {QStringLiteral("A\x1B[2J"), QStringLiteral("A [2J")},
        {QStringLiteral("A") + QChar(0xFFFF), QStringLiteral("A ")},
    };
    for (const auto& test : cases) {
        // The trace prints the expected text, as test.text holds characters that do not print.
        SCOPED_TRACE(test.inXml.toStdString());
        const QJsonObject document = titlesDocumentNaming(test.text);
        const TitlesXmlElement game = titlesXmlRoot(gameXml(document));
        EXPECT_EQ(titlesXmlText(game, QStringLiteral("home/players/player[1]/name")), test.inXml);
        // The other formats carry it as it is.
        EXPECT_EQ(titlesJsonRows(playersTitlesJson(document))[0][QStringLiteral("name")].toString(),
                  test.text);
    }
}

} // namespace
