#include "records/rotating_file.h"

#include <exception>
#include <utility>

RotatingFile::RotatingFile(QString path, qint64 cap, QByteArray header)
    : path_(std::move(path)), cap_(cap), header_(std::move(header)) {}

bool RotatingFile::Append(const QByteArray& bytes) noexcept {
    try {
        if (!file_.isOpen() && !openForAppend())
            return false;
        if (file_.size() > 0 && file_.size() + bytes.size() > cap_) {
            rotate();
            // A file that could not be moved away stays as it was: the cap holds.
            if (!openForAppend() || file_.size() + bytes.size() > cap_) {
                file_.close();
                return false;
            }
        }
        // Flushed line by line: what happened just before a crash is what support needs most.
        if (file_.write(bytes) == bytes.size() && file_.flush())
            return true;
        file_.close(); // tried afresh next time: the folder may be writable again
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool RotatingFile::openForAppend() {
    file_.setFileName(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (file_.size() == 0 && !header_.isEmpty() &&
        (file_.write(header_) != header_.size() || !file_.flush())) {
        file_.close();
        return false;
    }
    return true;
}

void RotatingFile::rotate() {
    file_.close();
    const auto older = [this](int number) { return path_ + u'.' + QString::number(number); };
    QFile::remove(older(KeptOlderFiles));
    for (int number = KeptOlderFiles - 1; number >= 1; --number)
        QFile::rename(older(number), older(number + 1));
    QFile::rename(path_, older(1));
}
