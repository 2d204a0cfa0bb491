#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

/// A page compiled into the program.
struct FeedPage {
    QByteArray body;
    QByteArray contentType;
};

/// The page served at the path ("/", "/overlay", "/overlay.js", "/overlay.css"); none for any
/// other path.
std::optional<FeedPage> feedPage(const QString& path);
