/*
 * Splits a name into first and last part, joins them again in the wanted style and trims the
 * result. A name with neither part gives an empty text.
 */
#include "game/name_style.h"

#include "common/text_trim.h"

namespace {

struct NameParts {
    QString first;
    QString last;
};

// A comma separates "last, first"; otherwise the first blank separates "first last".
NameParts splitName(const QString& name) {
    const QStringView text(name);
    // The comma is looked for first, so blanks inside a last name survive: "Mc Doe, Jane" gives
    // Jane and Mc Doe. "Jane Mc Doe" gives the same, split at its first blank.
    if (const qsizetype comma = text.indexOf(u','); comma >= 0)
        return {trimControls(text.sliced(comma + 1)).toString(),
                trimControls(text.first(comma)).toString()};
    if (const qsizetype blank = text.indexOf(u' '); blank >= 0)
        return {trimControls(text.first(blank)).toString(),
                trimControls(text.sliced(blank + 1)).toString()};
    // A single word counts as the last name.
    return {QString(), trimControls(name)};
}

QString compose(const NameParts& parts, std::int32_t style) {
    const QString& first = parts.first;
    const QString& last = parts.last;
    // Empty when there is no first name; style 2 then spells Doe as .Doe.
    const QString initial = first.left(1);
    switch (style) {
    case 1:
        return initial + QStringLiteral(". ") + last;
    case 2:
        return initial + u'.' + last;
    case 3:
        return last;
    case 4:
        return last + QStringLiteral(", ") + first;
    case 5:
        return last + QStringLiteral(", ") + initial + u'.';
    case 6:
        return last + u',' + initial + u'.';
    case 7:
        return last + u',' + initial;
    default:
        return first + u' ' + last;
    }
}

} // namespace

QString FormatPlayerName(const QString& name, std::int32_t style) {
    const NameParts parts = splitName(name);
    // Tested before composing, since style 5 would make ", ." of nothing, which the check further
    // down does not list.
    if (parts.first.isEmpty() && parts.last.isEmpty())
        return {};
    QString result = trimControls(compose(parts, style));
    // Styles that only add punctuation around missing parts leave nothing worth showing.
    if (result == u"," || result == u"." || result == u",.")
        return {};
    return result;
}
