#include "app/tfr_main.h"

#include <QCheckBox>

#include "feed/feed_document.h"
#include "feed/feed_server.h"
#include "settings/ini_file.h"

// The command line's feed wins over the settings file's; a feed that cannot start is told
// in the log and the tooltip, and the connector serves the board all the same.
void Tfr_main::startFeed(const IniFile& settings) {
    const FeedSettings wanted = environment_.feed ? *environment_.feed : readFeedSettings(settings);
    if (!wanted.on())
        return;
    auto feed = std::make_unique<FeedServer>();
    try {
        feed->start(wanted.address, wanted.port);
    } catch (const FeedError& error) {
        monitor_.feedFailed(QString::fromUtf8(error.what()));
        return;
    }
    const QString host =
        wanted.address.contains(u':') ? u'[' + wanted.address + u']' : wanted.address;
    monitor_.feedStarted(QStringLiteral("http://%1:%2/").arg(host).arg(feed->port()));
    feed_ = std::move(feed);
    publishFeed();
}

// The figures change only with a usable poll; link and badge with every call.
void Tfr_main::publishFeed() {
    if (!feed_)
        return;
    if (monitor_.usableReplies() != feedUsableSeen_) {
        feedGame_ = XML;
        feedPollTime_ = monitor_.lastUsableAt();
        feedUsableSeen_ = monitor_.usableReplies();
    }
    const FeedStatus status{
        .link = feedLink(monitor_.linkHealth(), CheckBox_AutoConnect->isChecked()),
        .board = monitor_.colour(),
        .pollTime = feedPollTime_,
    };
    feed_->publish(feedDocument(feedGame_, CFG_Names, status));
}
