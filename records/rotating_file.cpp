/*
 * Appends to a size-capped file and rotates it when the next write would pass the cap. append
 * opens the file when needed and keeps size_ in step with each write, so the cap is checked
 * without asking the file. A failed write or flush closes the file, and the next append opens it
 * again.
 */
#include "records/rotating_file.h"

#include <exception>
#include <utility>

RotatingFile::RotatingFile(QString path, qint64 cap, QByteArray header, Flushing flushing,
                           FileReplace replace)
    : path_(std::move(path)), cap_(cap), header_(std::move(header)), flushing_(flushing),
      replace_(std::move(replace)) {}

bool RotatingFile::append(const QByteArray& bytes) noexcept {
    try {
        if (!file_.isOpen() && !openForAppend())
            return false;
        // With a cap of 100 and 90 bytes held, 10 more still fit, while 20 more rotate first. An
        // empty file is not rotated, as that would gain no room.
        if (size_ > 0 && size_ + bytes.size() > cap_) {
            rotate();
            // A file that could not be moved away stays as it was: the cap holds.
            if (!openForAppend() || size_ + bytes.size() > cap_) {
                file_.close();
                return false;
            }
        }
        if (file_.write(bytes) != bytes.size())
            return failed();
        size_ += bytes.size();
        return flushing_ == Flushing::OnRequest || flush();
    } catch (const std::exception&) {
        return false;
    }
}

bool RotatingFile::flush() noexcept {
    try {
        return file_.isOpen() && (file_.flush() || failed());
    } catch (const std::exception&) {
        return false;
    }
}

bool RotatingFile::failed() {
    file_.close(); // tried afresh next time: the folder may be writable again
    return false;
}

bool RotatingFile::openForAppend() {
    file_.setFileName(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    size_ = file_.size();
    if (size_ == 0 && !header_.isEmpty()) {
        // Flushed even under OnRequest, so that a header that cannot be written makes the opening
        // fail.
        if (file_.write(header_) != header_.size() || !file_.flush())
            return failed();
        size_ = header_.size();
    }
    return true;
}

void RotatingFile::rotate() {
    file_.close();
    const auto older = [this](int number) { return path_ + u'.' + QString::number(number); };
    replace_.remove(older(keptOlderFiles)); // a reader may hold it: then it is moved over
    // Goes from the oldest down, .2 to .3 and then .1 to .2, so that each file is moved on before
    // the next takes its name.
    for (int number = keptOlderFiles - 1; number >= 1; --number)
        moveFileOver(older(number), older(number + 1), replace_);
    moveFileOver(path_, older(1), replace_);
}
