#include "common/file_write.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Removed where the system allows, otherwise cut to nothing where it stands.
bool emptyFile(const QString& path, const FileReplace& replace) {
    if (replace.remove(path))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && file.resize(0);
}

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileWriteError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileWriteError(path, file.errorString());
    return bytes;
}

} // namespace

bool FileReplace::commitBySystem(QSaveFile& file) {
    return file.commit();
}

bool FileReplace::renameBySystem(const QString& from, const QString& to) {
    return QFile::rename(from, to);
}

bool FileReplace::removeBySystem(const QString& path) {
    return QFile::remove(path);
}

FileWriteError::FileWriteError(const QString& path, const QString& why)
    : std::runtime_error(QStringLiteral("%1 lässt sich nicht schreiben: %2")
                             .arg(QDir::toNativeSeparators(path), why)
                             .toStdString()) {}

FileWrite writeWholeFile(const QString& path, QByteArrayView bytes, const FileReplace& replace) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileWriteError(path, file.errorString());
    // The explicit flush matters: the commit does not notice a flush that wrote only part of
    // the buffer (a full disk) and would put the cut file in the old one's place. The save
    // file discards its temporary copy when it goes out of scope uncommitted.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        throw FileWriteError(path, file.errorString());
    if (replace.commit(file))
        return FileWrite::Replaced;
    // Nothing holds a file that is not there: the refusal has another cause.
    if (!QFileInfo::exists(path))
        throw FileWriteError(path, file.errorString());
    writeInPlace(path, bytes);
    return FileWrite::InPlace;
}

void writeInPlace(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    // Unbuffered: the new bytes go to the system in one write, not in pieces.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw FileWriteError(path, file.errorString());
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileWriteError(path, file.errorString());
    if (file.seek(0) && file.write(bytes.data(), bytes.size()) == bytes.size() &&
        file.resize(bytes.size()))
        return;
    const QString why = file.errorString();
    file.unsetError();
    // Over the bytes the old content took, the old content fits again (a full disk included).
    if (file.seek(0) && file.write(old) == old.size())
        file.resize(old.size());
    throw FileWriteError(path, why);
}

bool moveFileOver(const QString& from, const QString& to, const FileReplace& replace) {
    if (!QFileInfo::exists(from))
        return true;
    replace.remove(to); // refused while a reader holds it; the bytes then go over it
    if (!QFileInfo::exists(to) && replace.rename(from, to))
        return true;
    try {
        writeWholeFile(to, readWhole(from), replace);
    } catch (const FileWriteError&) {
        return false;
    }
    return emptyFile(from, replace);
}
