/*
 * Finds and changes single values in INI text without rebuilding the rest of it. parseIniLines
 * cuts the text into lines that hold byte offsets, classify marks the sections and keys among
 * them, and lookUp walks those lines for findIniValue and setIniValue alike. The offsets fit only
 * the very text they were parsed from, so text and lines must be handed on as a pair. setIniValue
 * parses afresh on each call and makes one edit on a copy, so no offset is used after bytes have
 * moved.
 */
#include "settings/ini_text.h"

#include <algorithm>

#include "common/text_trim.h"

namespace {

// Skipped only at the start of a text; otherwise a first line "[ports]" would start with 0xEF
// instead of "[" and would not count as a section.
const QByteArray utf8Bom("\xEF\xBB\xBF");

bool isBlank(char c) {
    // Without the cast, a signed char turns UTF-8 bytes such as 0xC3 into negative numbers, and
    // they would pass for blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString nameFromBytes(QByteArrayView bytes) {
    return trimControls(QString::fromUtf8(bytes.data(), bytes.size()));
}

// Classifies one line; the offsets of `line` are already set.
void classify(const QByteArray& text, IniLine& line) {
    qsizetype start = line.begin;
    while (start < line.end && isBlank(text[start]))
        ++start;
    const QByteArrayView content(text.constData() + start, line.end - start);
    if (content.startsWith('[')) {
        const qsizetype close = content.indexOf(']');
        // Without "]" the index is -1: the line stays Other, and the keys after it still belong to
        // the section before.
        if (close > 0) {
            line.kind = IniLine::Kind::Section;
            line.name = nameFromBytes(content.sliced(1, close - 1));
        }
        return;
    }
    if (content.startsWith(';') || content.startsWith('#'))
        return;
    const qsizetype equals = content.indexOf('=');
    if (equals < 0)
        return;
    line.name = nameFromBytes(content.first(equals));
    if (line.name.isEmpty())
        return;
    line.kind = IniLine::Kind::Key;
    // In "a = 5" the "=" is at 2, so this starts at 3 and the loop moves it to 4; for "a=" it
    // equals line.end, an empty value.
    line.valueBegin = start + equals + 1;
    while (line.valueBegin < line.end && isBlank(text[line.valueBegin]))
        ++line.valueBegin;
}

// The line end that lines added to the text get: the text's first one, else LF.
QByteArray lineEndOf(const QByteArray& text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == '\n')
            return QByteArrayLiteral("\n");
        if (text[at] == '\r')
            return at + 1 < text.size() && text[at + 1] == '\n' ? QByteArrayLiteral("\r\n")
                                                                : QByteArrayLiteral("\r");
    }
    return QByteArrayLiteral("\n");
}

// Where a key is, or where it would go.
struct KeyLookup {
    const IniLine* key = nullptr;
    /// The last key line of the first section of that name, else its section line.
    const IniLine* anchor = nullptr;
};

// A section may occur twice: a key is also found in the later one, while the anchor stays in the
// first. With "[a]", "x=1", "[b]", "[a]", "y=2", looking up y in a finds the last line; z is not
// found, and its anchor is "x=1".
KeyLookup lookUp(const std::vector<IniLine>& lines, QStringView section, QStringView key) {
    KeyLookup found;
    bool inSection = false;
    bool inFirstSection = false;
    for (const IniLine& line : lines) {
        if (line.kind == IniLine::Kind::Section) {
            inSection = sameName(line.name, section);
            inFirstSection = inSection && found.anchor == nullptr;
            if (inFirstSection)
                found.anchor = &line;
        } else if (line.kind == IniLine::Kind::Key && inSection) {
            if (sameName(line.name, key)) {
                found.key = &line;
                return found;
            }
            if (inFirstSection)
                found.anchor = &line;
        }
    }
    return found;
}

QByteArray keyLine(QStringView key, QStringView value) {
    return key.toUtf8() + '=' + value.toUtf8();
}

} // namespace

std::vector<IniLine> parseIniLines(const QByteArray& text) {
    std::vector<IniLine> lines;
    qsizetype at = text.startsWith(utf8Bom) ? utf8Bom.size() : 0;
    while (at < text.size()) {
        IniLine line;
        line.begin = at;
        line.end = at;
        while (line.end < text.size() && text[line.end] != '\n' && text[line.end] != '\r')
            ++line.end;
        line.next = line.end;
        if (line.next < text.size() && text[line.next] == '\r')
            ++line.next;
        if (line.next < text.size() && text[line.next] == '\n')
            ++line.next;
        classify(text, line);
        lines.push_back(std::move(line));
        at = lines.back().next;
    }
    return lines;
}

QString iniValueFromRaw(QStringView raw) {
    QStringView value = trimControls(raw);
    // The length test keeps a lone quotation mark, which is its own first and last character.
    // Blanks inside the marks survive, since trimming came first.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.first(std::min(value.size(), maxIniValueLength)).toString();
}

std::optional<QString> findIniValue(const QByteArray& text, QStringView section, QStringView key) {
    return findIniValue(text, parseIniLines(text), section, key);
}

std::optional<QString> findIniValue(const QByteArray& text, const std::vector<IniLine>& lines,
                                    QStringView section, QStringView key) {
    const IniLine* line = lookUp(lines, section, key).key;
    if (line == nullptr)
        return std::nullopt;
    const QByteArrayView raw(text.constData() + line->valueBegin, line->end - line->valueBegin);
    return iniValueFromRaw(QString::fromUtf8(raw.data(), raw.size()));
}

bool hasIniSection(const QByteArray& text, QStringView section) {
    return hasIniSection(parseIniLines(text), section);
}

bool hasIniSection(const std::vector<IniLine>& lines, QStringView section) {
    for (const IniLine& line : lines) {
        if (line.kind == IniLine::Kind::Section && sameName(line.name, section))
            return true;
    }
    return false;
}

QByteArray setIniValue(const QByteArray& text, QStringView section, QStringView key,
                       QStringView value) {
    // What follows a line break would be read as lines of their own: keys, even sections.
    value = firstLine(value);
    const std::vector<IniLine> lines = parseIniLines(text);
    const KeyLookup found = lookUp(lines, section, key);
    const QByteArray lineEnd = lineEndOf(text);
    QByteArray result = text;
    // The range runs to the line end, so old quotation marks and trailing blanks go too, while
    // blanks before the value stay: "a = 5 " set to 7 becomes "a = 7".
    if (found.key != nullptr)
        return result.replace(found.key->valueBegin, found.key->end - found.key->valueBegin,
                              value.toUtf8());
    if (found.anchor != nullptr) {
        const IniLine& anchor = *found.anchor;
        // An anchor that ends the text without a line break needs one put before the new line; the
        // text then still ends without one.
        if (anchor.next > anchor.end)
            return result.insert(anchor.next, keyLine(key, value) + lineEnd);
        return result.insert(anchor.end, lineEnd + keyLine(key, value));
    }
    if (!result.isEmpty()) {
        if (!result.endsWith('\n') && !result.endsWith('\r'))
            result += lineEnd;
        result += lineEnd; // a blank line before each new section, for the reader's eye
    }
    return result + '[' + section.toUtf8() + ']' + lineEnd + keyLine(key, value) + lineEnd;
}
