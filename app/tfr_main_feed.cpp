#include "app/tfr_main.h"

#include <QCheckBox>
#include <QNetworkInterface>

#include "feed/feed_addresses.h"
#include "feed/feed_document.h"
#include "feed/game_feed.h"
#include "settings/ini_file.h"

// The command line's feed wins over the settings file's; a feed that cannot start is told
// in the log and the tooltip, and the connector serves the board all the same.
void Tfr_main::startFeed(const IniFile& settings) {
    const FeedSettings wanted = environment_.feed ? *environment_.feed : readFeedSettings(settings);
    if (!wanted.on())
        return;
    auto feed = std::make_unique<GameFeed>();
    try {
        feed->start(wanted.address, wanted.port);
    } catch (const FeedError& error) {
        monitor_.feedFailed(QString::fromUtf8(error.what()));
        return;
    }
    monitor_.feedStarted(
        feedAddresses(wanted.address, feed->port(), QNetworkInterface::allAddresses()));
    feed_ = std::move(feed);
    publishFeed();
}

// The figures change only with a usable poll; link and badge with every call.
void Tfr_main::publishFeed() {
    if (!feed_)
        return;
    const bool usablePoll = monitor_.usableReplies() != feedUsableSeen_;
    feedUsableSeen_ = monitor_.usableReplies();
    feed_->update(XML, usablePoll, CFG_Names,
                  {.link = feedLink(monitor_.linkHealth(), CheckBox_AutoConnect->isChecked()),
                   .board = monitor_.colour(),
                   .pollTime = monitor_.lastUsableAt()});
}
