/*
 * Trims text and cuts out its first line by moving the bounds of a view, so the views returned
 * point into the caller's text and must not outlive it.
 */
#include "common/text_trim.h"

QStringView trimControls(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

QString trimControls(const QString& text) {
    const QStringView trimmed = trimControls(QStringView(text));
    // Equal length means nothing was cut, so the text itself is returned without copying its
    // characters.
    if (trimmed.size() == text.size())
        return text;
    return trimmed.toString();
}

QStringView firstLine(QStringView text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'\r' || text[at] == u'\n')
            return text.first(at);
    }
    return text;
}
