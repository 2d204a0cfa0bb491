#pragma once

#include <functional>
#include <stdexcept>

#include <QByteArrayView>
#include <QString>

class QSaveFile;

/// The steps that take a file's name away: committing a save file (its temporary copy renamed
/// over the target), renaming a file to a free name, removing a file. Windows refuses each
/// while another program holds the file open without sharing its deletion, as readers
/// commonly do. A default-made FileReplace takes the system's steps; tests hand in steps
/// that refuse.
struct FileReplace {
    std::function<bool(QSaveFile& file)> commit = commitBySystem;
    std::function<bool(const QString& from, const QString& to)> rename = renameBySystem;
    std::function<bool(const QString& path)> remove = removeBySystem;

    static bool commitBySystem(QSaveFile& file);
    static bool renameBySystem(const QString& from, const QString& to);
    static bool removeBySystem(const QString& path);
};

/// How a file's new content got there.
enum class FileWrite {
    Replaced, ///< a temporary copy took the file's place: a reader sees the old or the new
    InPlace,  ///< the replace was refused, so the bytes were written over the file as it stands
};

/// A file could not be written; the message names it and the system's reason, in German.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const QString& path, const QString& why);
};

/// Writes the whole file: a temporary copy beside it replaces it in one step, so a reader
/// never sees half of it and a failure leaves the old file. Where the replace is refused and
/// the file is there, the bytes are written in place (writeInPlace). Throws FileWriteError.
FileWrite writeWholeFile(const QString& path, QByteArrayView bytes,
                         const FileReplace& replace = {});

/// Writes the bytes over an existing file from its start in one write, then cuts it to their
/// length, so that readers holding it open see the new content. A reader that reads at that
/// very moment may see the new beginning with the old end. A write that fails part way puts
/// the old bytes back. Throws FileWriteError.
void writeInPlace(const QString& path, QByteArrayView bytes);

/// Moves a file to another name, replacing what is there: renamed where the system allows,
/// otherwise its bytes are written to the other name (writeWholeFile) and it is emptied in
/// place, so that nothing is lost and the space it took is free. A file that is not there is
/// moved already. False when it stays where it was (its bytes may then be in both places).
bool moveFileOver(const QString& from, const QString& to, const FileReplace& replace = {});
