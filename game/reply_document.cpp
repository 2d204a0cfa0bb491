#include "game/reply_document.h"

#include <cstring>

namespace {

// Whitespace text nodes are kept so that "the first text node" of a child is the one the
// reply holds; fragments are parsed so that text around the root stays visible for the check.
constexpr unsigned parseFlags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment;

bool isXmlWhitespace(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    }
    return true;
}

// The parser accepts several top-level elements and text around the root; XML does not.
bool hasSingleRoot(const pugi::xml_document& document) {
    int elements = 0;
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_element)
            ++elements;
        else if (node.type() != pugi::node_pcdata || !isXmlWhitespace(node.value()))
            return false;
    }
    return elements == 1;
}

} // namespace

bool ReplyDocument::load(const QString& reply) {
    document_.reset();
    utf8_ = reply.toUtf8();
    // The parser stops at a NUL, which would hide whatever follows it.
    if (std::memchr(utf8_.constData(), '\0', static_cast<std::size_t>(utf8_.size())) != nullptr)
        return false;
    const pugi::xml_parse_result result = document_.load_buffer_inplace(
        utf8_.data(), static_cast<std::size_t>(utf8_.size()), parseFlags, pugi::encoding_utf8);
    if (!result || !hasSingleRoot(document_)) {
        document_.reset();
        return false;
    }
    return true;
}

pugi::xml_node ReplyDocument::root() const {
    return document_.document_element();
}
