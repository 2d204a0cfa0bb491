#include "game/reply_diagnosis.h"

#include <cstring>

#include "game/reply_document.h"

QString whyReplyUnusable(const QString& reply) {
    ReplyDocument document;
    if (!document.load(reply))
        return QStringLiteral("kein XML");
    const char* root = document.root().name();
    if (std::strcmp(root, "dsTV") != 0)
        return QStringLiteral("Wurzel <%1> statt <dsTV>").arg(QString::fromUtf8(root));
    return {};
}
