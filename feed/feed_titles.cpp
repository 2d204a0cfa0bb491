/*
 * Turns the feed's document into title tables and XML. Two builders read the document into a
 * shared form, column names plus rows of values, and two writers print that form as a JSON array
 * of objects or as CSV, so both formats of one table carry the same cells. The XML skips the
 * tables and walks the document recursively, writing elements as it goes. Nothing is kept between
 * calls, and in the tables a missing part of the document ends as a null or as absent columns or
 * rows, not as an error.
 */
#include "feed/feed_titles.h"

#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QXmlStreamWriter>

namespace {

// Named columns, and rows of values in the columns' order.
struct TitleTable {
    QStringList columns;
    // Every row holds one value per column; tableJson finds a value by its column's position, so a
    // shorter row would shift or lose cells.
    std::vector<QJsonArray> rows;
};

// A key the document lacks is a null field, never a missing column.
QJsonValue present(const QJsonValue& value) {
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

TitleTable scoreTable(const QJsonObject& document) {
    TitleTable table;
    QJsonArray row;
    // Name and value are appended in one step, so the columns and the row cannot get out of line
    // even though the number of columns varies.
    const auto add = [&](const QString& column, const QJsonValue& value) {
        table.columns.append(column);
        row.append(present(value));
    };
    for (const QString& side : {QStringLiteral("home"), QStringLiteral("guest")}) {
        const QJsonObject team = document[side].toObject();
        add(side + QStringLiteral("Name"), team[QStringLiteral("name")]);
        add(side + QStringLiteral("Code"), team[QStringLiteral("code")]);
        add(side + QStringLiteral("Score"), team[QStringLiteral("score")]);
        // The periods present decide the columns: an array of four gives homePeriod1 to
        // homePeriod4, counted from one, and a missing array gives no period column at all.
        const QJsonArray periods = team[QStringLiteral("periods")].toArray();
        for (qsizetype period = 0; period < periods.size(); ++period)
            add(side + QStringLiteral("Period") + QString::number(period + 1), periods[period]);
        add(side + QStringLiteral("Fouls"), team[QStringLiteral("fouls")]);
    }
    add(QStringLiteral("link"), document[QStringLiteral("link")]);
    add(QStringLiteral("time"), document[QStringLiteral("time")]);
    table.rows.push_back(row);
    return table;
}

TitleTable playersTable(const QJsonObject& document) {
    TitleTable table;
    // From the second column on, these names are also the keys read from each player object, so
    // renaming one changes both the output and the field looked up.
    table.columns = {QStringLiteral("team"),      QStringLiteral("row"),
                     QStringLiteral("number"),    QStringLiteral("name"),
                     QStringLiteral("boardName"), QStringLiteral("points"),
                     QStringLiteral("fouls"),     QStringLiteral("onCourt"),
                     QStringLiteral("code"),      QStringLiteral("captain")};
    for (const QString& side : {QStringLiteral("home"), QStringLiteral("guest")}) {
        // A team without a players array adds no rows. With none on either side the JSON is an
        // empty array and the CSV only its header line.
        const QJsonArray players = document[side][QStringLiteral("players")].toArray();
        for (const QJsonValue player : players) {
            // The side fills column 0, team, which is not read from the player; hence the loop
            // below starts at 1.
            QJsonArray row{side};
            for (qsizetype column = 1; column < table.columns.size(); ++column)
                row.append(present(player[table.columns[column]]));
            table.rows.push_back(row);
        }
    }
    return table;
}

QByteArray tableJson(const TitleTable& table) {
    QJsonArray rows;
    for (const QJsonArray& values : table.rows) {
        QJsonObject row;
        // QJsonObject keeps its keys sorted, so the JSON shows boardName before number whatever
        // the column order; the CSV keeps the table's order.
        for (qsizetype column = 0; column < table.columns.size(); ++column)
            row.insert(table.columns[column], values[column]);
        rows.append(row);
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// A value as text: numbers as JSON writes them, true and false, empty for null.
QString scalarText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // toInteger gives 0 for a number that is not whole, so the comparison tells the two apart:
        // 12.0 gives 12 and prints as 12, while 2.5 gives 0, differs, and prints in the shortest
        // form that reads back as 2.5.
        const qint64 whole = value.toInteger();
        return static_cast<double>(whole) == number
                   ? QString::number(whole)
                   : QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    // Arrays and objects end here too and give an empty text; writeXmlValue therefore handles them
    // before it asks for a scalar.
    default:
        return {};
    }
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // as well: a"b,c becomes "a""b,c".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted.append(csvField(field));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QByteArray tableCsv(const TitleTable& table) {
    QString text = csvLine(table.columns);
    for (const QJsonArray& values : table.rows) {
        QStringList fields;
        for (const QJsonValue value : values)
            fields.append(scalarText(value));
        text += csvLine(fields);
    }
    return text.toUtf8();
}

// XML 1.0 carries tab, LF, CR and the characters from 0x20 on, but not U+FFFE, U+FFFF and
// unpaired surrogates.
QString xmlCarried(QString text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        // A proper pair is one character above U+FFFF and stays. Its low half is stepped over
        // here, since on the next turn it would look unpaired and be blanked.
        if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            ++at;
            continue;
        }
        const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        // Replacing one unit by one blank keeps the length, so the index stays valid while the
        // text changes.
        if (control || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            text[at] = QLatin1Char(' ');
    }
    return text;
}

// A CR as a character reference: a reader turns a CR written as it is into a line feed.
void writeXmlText(QXmlStreamWriter& xml, const QString& name, const QString& text) {
    xml.writeStartElement(name);
    // Splitting at each CR leaves one more piece than there are CRs, so a reference goes before
    // every piece but the first. xmlCarried lets CR through, which this relies on.
    const QStringList lines = xmlCarried(text).split(QLatin1Char('\r'));
    for (qsizetype line = 0; line < lines.size(); ++line) {
        if (line > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(lines[line]);
    }
    xml.writeEndElement();
}

QString itemName(const QString& arrayName) {
    // players gives player and periods gives period; a name without a final s gives item, as would
    // an array nested directly inside another.
    return arrayName.endsWith(QLatin1Char('s')) ? arrayName.chopped(1) : QStringLiteral("item");
}

void writeXmlValue(QXmlStreamWriter& xml, const QString& name, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Object: {
        xml.writeStartElement(name);
        const QJsonObject object = value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member)
            writeXmlValue(xml, member.key(), member.value());
        xml.writeEndElement();
        return;
    }
    case QJsonValue::Array:
        xml.writeStartElement(name);
        for (const QJsonValue item : value.toArray())
            writeXmlValue(xml, itemName(name), item);
        xml.writeEndElement();
        return;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        xml.writeEmptyElement(name);
        return;
    default:
        writeXmlText(xml, name, scalarText(value));
    }
}

} // namespace

QByteArray scoreTitlesJson(const QJsonObject& document) {
    return tableJson(scoreTable(document));
}

QByteArray playersTitlesJson(const QJsonObject& document) {
    return tableJson(playersTable(document));
}

QByteArray scoreTitlesCsv(const QJsonObject& document) {
    return tableCsv(scoreTable(document));
}

QByteArray playersTitlesCsv(const QJsonObject& document) {
    return tableCsv(playersTable(document));
}

QByteArray gameXml(const QJsonObject& document) {
    QByteArray bytes;
    // The writer appends straight to bytes, which is complete only after writeEndDocument.
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    writeXmlValue(xml, QStringLiteral("game"), document);
    xml.writeEndDocument();
    return bytes;
}
