/*
 * Looks a path up in a fixed table and reads the matching resource anew on each call, so nothing
 * is cached here.
 */
#include "feed/feed_pages.h"

#include <array>

#include <QFile>

namespace {

struct PageEntry {
    const char* path;
    const char* resource;
    const char* contentType;
};

constexpr std::array<PageEntry, 4> pages{{
    {"/", ":/feed/index.html", "text/html; charset=utf-8"},
    {"/overlay", ":/feed/overlay.html", "text/html; charset=utf-8"},
    {"/overlay.js", ":/feed/overlay.js", "text/javascript; charset=utf-8"},
    {"/overlay.css", ":/feed/overlay.css", "text/css; charset=utf-8"},
}};

} // namespace

std::optional<FeedPage> feedPage(const QString& path) {
    for (const PageEntry& page : pages) {
        // The match is exact and case-sensitive: "/overlay/" finds no page. A listed page whose
        // resource does not open also gives none.
        if (path != QLatin1String(page.path))
            continue;
        QFile file(QString::fromLatin1(page.resource));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return FeedPage{file.readAll(), page.contentType};
    }
    return std::nullopt;
}
