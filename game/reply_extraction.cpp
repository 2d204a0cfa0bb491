#include "game/reply_extraction.h"

ReplyOutcome ApplyReply(TXMLData&, const QString&, const ReplySaving&) { return {}; }
