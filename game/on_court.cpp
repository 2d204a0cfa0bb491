/*
 * Splits comma-separated text, with or without quotes, and gathers the items case-folded, so that
 * a look-up ignores case. Codes from repeated appends add up.
 */
#include "game/on_court.h"

namespace {

// Reads the quoted item that starts at `pos`; leaves `pos` behind its closing quote, or at the
// end when the quote is never closed.
QString readQuotedItem(QStringView value, qsizetype& pos) {
    QString item;
    ++pos;
    while (pos < value.size()) {
        const QChar c = value[pos++];
        if (c != u'"') {
            item += c;
            continue;
        }
        // Two quotes in a row inside an item stand for one: "a""b" reads as a"b.
        if (pos < value.size() && value[pos] == u'"') {
            item += c;
            ++pos;
            continue;
        }
        break;
    }
    return item;
}

} // namespace

QStringList splitCommaText(QStringView value) {
    QStringList items;
    qsizetype pos = 0;
    while (pos < value.size()) {
        if (value[pos] == u'"') {
            items.append(readQuotedItem(value, pos));
        } else {
            // Two commas in a row give an empty item between them.
            const qsizetype comma = value.indexOf(u',', pos);
            const qsizetype end = comma < 0 ? value.size() : comma;
            items.append(value.sliced(pos, end - pos).toString());
            pos = end;
        }
        // A comma that ends the text still announces an item, which the loop would never reach:
        // A,B, gives A, B and an empty one.
        if (pos < value.size() && value[pos] == u',') {
            ++pos;
            if (pos == value.size())
                items.append(QString());
        }
    }
    return items;
}

void OnCourtCodes::append(QStringView playing) {
    if (playing.isEmpty())
        return;
    for (const QString& item : splitCommaText(playing))
        folded_.insert(item.toCaseFolded());
}

bool OnCourtCodes::contains(const QString& code) const {
    return folded_.contains(code.toCaseFolded());
}
