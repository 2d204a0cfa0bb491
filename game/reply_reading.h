#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include <QString>
#include <pugixml.hpp>

/// Whether an element name equals a section name, letters a-z and A-Z compared without case.
bool sectionNameMatches(const char* elementName, const char* sectionName);

/// Visits the root's child elements named like `section`, in document order.
template <typename Visit>
void forEachSection(pugi::xml_node root, const char* section, Visit&& visit) {
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && sectionNameMatches(node.name(), section))
            visit(node);
    }
}

/// The first child element of `section` whose name is exactly `name`.
pugi::xml_node childElement(pugi::xml_node section, const char* name);

/// The first child element of each of `names`, found in one walk over the section's children.
template <std::size_t N>
std::array<pugi::xml_node, N> childElements(pugi::xml_node section,
                                            const std::array<const char*, N>& names) {
    std::array<pugi::xml_node, N> found{};
    std::size_t missing = N;
    for (pugi::xml_node node = section.first_child(); node && missing > 0;
         node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        for (std::size_t i = 0; i < N; ++i) {
            if (!found[i] && std::strcmp(node.name(), names[i]) == 0) {
                found[i] = node;
                --missing;
                break;
            }
        }
    }
    return found;
}

/// The trimmed first text node of a child element; `fallback` when the child is missing.
QString trimmedText(pugi::xml_node child, const QString& fallback);

/// The trimmed first text node of the named child; `fallback` when section or child is missing.
QString ChildText(pugi::xml_node section, const char* name, const QString& fallback);

/// The untrimmed first text node of the named child as an integer; `fallback` when the section
/// or the child is missing or the text is not a number.
std::int32_t ChildNumber(pugi::xml_node section, const char* name, std::int32_t fallback);
