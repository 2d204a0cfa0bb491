#pragma once

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

/// One reply parsed as a whole, well-formed XML document; it lives for one poll.
class ReplyDocument {
public:
    /// Parses the reply; false when it is not a well-formed document with one root element.
    bool load(const QString& reply);
    /// The root element; none until a load succeeded.
    pugi::xml_node root() const;

private:
    QByteArray utf8_; // parsed in place: the document's texts point into it
    pugi::xml_document document_;
};
