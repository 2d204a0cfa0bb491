/*
 * Reads single values out of a parsed reply. ChildText and ChildNumber find the child by its exact
 * name and read its first text node, trimmed for text and as it stands for numbers. A missing
 * child gives the fallback, while a child without text reads as an empty string.
 */
#include "game/reply_reading.h"

#include "common/int_conversion.h"

namespace {

// Changes only A-Z, so the bytes of multi-byte UTF-8 characters pass through untouched.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// CDATA sections, comments and nested elements are passed over; only character data counts.
QString firstTextNode(pugi::xml_node child) {
    for (pugi::xml_node node = child.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata)
            return QString::fromUtf8(node.value());
    }
    return {};
}

// As firstTextNode, trimmed of 0x00-0x20 before the conversion: in UTF-8 those bytes stand
// only for those characters, and a poll converts one text fewer per value.
QString trimmedFirstTextNode(pugi::xml_node child) {
    for (pugi::xml_node node = child.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_pcdata)
            continue;
        const char* begin = node.value();
        const char* end = begin + std::strlen(begin);
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // trimmed like blanks.
        while (begin < end && static_cast<unsigned char>(*begin) <= 0x20)
            ++begin;
        while (end > begin && static_cast<unsigned char>(end[-1]) <= 0x20)
            --end;
        return QString::fromUtf8(begin, end - begin);
    }
    return {};
}

} // namespace

bool sectionNameMatches(const char* elementName, const char* sectionName) {
    for (; *elementName != '\0' && *sectionName != '\0'; ++elementName, ++sectionName) {
        if (asciiLower(*elementName) != asciiLower(*sectionName))
            return false;
    }
    // Equal only if both names ended together: "STATS" against "STAT" leaves 'S' against the NUL
    // and fails.
    return *elementName == *sectionName;
}

pugi::xml_node childElement(pugi::xml_node section, const char* name) {
    // A null section has no children in pugixml, so the loop is skipped and a null node returned.
    for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0)
            return node;
    }
    return {};
}

QString trimmedText(pugi::xml_node child, const QString& fallback) {
    if (!child)
        return fallback;
    return trimmedFirstTextNode(child);
}

QString ChildText(pugi::xml_node section, const char* name, const QString& fallback) {
    return trimmedText(childElement(section, name), fallback);
}

std::int32_t ChildNumber(pugi::xml_node section, const char* name, std::int32_t fallback) {
    const pugi::xml_node child = childElement(section, name);
    if (!child)
        return fallback;
    return strToIntDef(firstTextNode(child), fallback);
}
