#include "feed/game_feed.h"

void GameFeed::update(const TXMLData& snapshot, bool usablePoll, std::int32_t nameStyle,
                      const FeedStatus& status) {
    // The time is the last usable poll's, whatever happened to the link since.
    FeedStatus shown = status;
    if (!usablePoll)
        shown.pollTime = status_.pollTime;
    const bool sameGame = !usablePoll || snapshot == game_;
    const bool sameShape = sameGame && nameStyle == nameStyle_ && shown.link == status_.link &&
                           shown.board == status_.board && !document_.isEmpty();
    if (sameShape && shown.pollTime == status_.pollTime)
        return;
    if (!sameGame)
        game_ = snapshot;
    nameStyle_ = nameStyle;
    status_ = shown;
    if (sameShape) { // only the time is new: no event, the players stay
        document_[QStringLiteral("time")] = feedTime(shown.pollTime);
        server_.publishTime(document_[QStringLiteral("time")]);
        return;
    }
    document_ = feedDocument(game_, nameStyle_, status_);
    server_.publish(document_);
}
