#include "game/saved_reply.h"

#include <QByteArray>
#include <QSaveFile>

bool saveReply(const QString& reply, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = reply.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false; // the save file discards its temporary copy when it goes out of scope
    return file.commit();
}
