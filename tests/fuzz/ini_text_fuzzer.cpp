// The INI rules on arbitrary text: parse, read the connector's keys, set a value. Input is
// the text, optionally followed by NUL-separated section, key and value to set. When those
// are plain names, setting the value adds that section and that key where they were missing
// and no other line of either kind, and when the value's first line is a plain value,
// reading the key back gives it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>

#include "common/text_trim.h"
#include "settings/ini_text.h"

namespace {

bool isPlainName(const QString& name, QStringView forbidden) {
    if (name.isEmpty() || name.front() <= u' ' || name.back() <= u' ')
        return false;
    if (name.front() == u';' || name.front() == u'#' || name.front() == u'[')
        return false;
    // UTF-8 decoding takes a byte-order mark first in a name for a mark, not for text.
    if (name.front() == QChar(0xFEFF))
        return false;
    for (QChar c : name) {
        if (c == u'\r' || c == u'\n' || forbidden.contains(c))
            return false;
    }
    return true;
}

bool isPlainValue(const QString& value) {
    if (value.size() > maxIniValueLength)
        return false;
    if (!value.isEmpty() && (value.front() <= u' ' || value.back() <= u' '))
        return false;
    // UTF-8 decoding takes a byte-order mark first in a value for a mark, not for text.
    if (!value.isEmpty() && value.front() == QChar(0xFEFF))
        return false;
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    return !quoted;
}

std::pair<int, int> sectionsAndKeys(const QByteArray& text) {
    std::pair<int, int> counts;
    for (const IniLine& line : parseIniLines(text)) {
        counts.first += line.kind == IniLine::Kind::Section ? 1 : 0;
        counts.second += line.kind == IniLine::Kind::Key ? 1 : 0;
    }
    return counts;
}

QString partOr(const QList<QByteArray>& parts, qsizetype index, const char* fallback) {
    return QString::fromUtf8(index < parts.size() ? parts[index] : QByteArray(fallback));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = input.split('\0');
    const QByteArray& text = parts.front();

    for (const IniLine& line : parseIniLines(text)) {
        if (line.begin > line.end || line.end > line.next || line.next > text.size())
            std::abort();
    }
    for (const char* key : {"hub", "port", "com"})
        findIniValue(text, u"connections", QString::fromLatin1(key));
    hasIniSection(text, u"dialog");

    const QString section = partOr(parts, 1, "connections");
    const QString key = partOr(parts, 2, "hub");
    const QString value = partOr(parts, 3, "127.0.0.1");
    const QByteArray changed = setIniValue(text, section, key, value);
    if (!isPlainName(section, u"]") || !isPlainName(key, u"="))
        return 0;
    const bool keyWasThere = findIniValue(text, section, key).has_value();
    const bool sectionWasThere = hasIniSection(text, section);
    const auto [sectionsBefore, keysBefore] = sectionsAndKeys(text);
    const auto [sectionsAfter, keysAfter] = sectionsAndKeys(changed);
    if (sectionsAfter != sectionsBefore + (sectionWasThere ? 0 : 1) ||
        keysAfter != keysBefore + (keyWasThere ? 0 : 1))
        std::abort();
    const QString firstLineOfValue = firstLine(value).toString();
    if (isPlainValue(firstLineOfValue) && findIniValue(changed, section, key) != firstLineOfValue)
        std::abort();
    return 0;
}
