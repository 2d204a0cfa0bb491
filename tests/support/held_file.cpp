/*
 * Makes a file behave as if another program held it open. On Windows the constructor opens a real
 * handle and the system does the refusing. Elsewhere it enters the path in a shared list, which
 * the steps from replace() consult before they touch a file; the destructor ends the hold.
 */
#include "support/held_file.h"

#include <mutex>
#include <utility>

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifndef Q_OS_WIN
std::mutex heldMutex;
// Paths are compared as text, so a file must be named the same way here and in the steps. A list
// lets two objects hold one path: each removes only its own entry.
QStringList heldPaths; // the files HeldFile objects hold now

bool isHeldNow(const QString& path) {
    const std::lock_guard lock(heldMutex);
    return heldPaths.contains(path);
}
#endif

} // namespace

HeldFile::HeldFile(QString path) : path_(std::move(path)) {
#ifdef Q_OS_WIN
    // FILE_SHARE_DELETE is left out on purpose: without it Windows refuses to delete or rename the
    // file while the handle is open.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path_.utf16()), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        handle_ = handle;
#else
    if (QFile::exists(path_)) {
        const std::lock_guard lock(heldMutex);
        heldPaths << path_;
        handle_ = this; // held in name only: the steps of replace() refuse for it
    }
#endif
}

HeldFile::~HeldFile() {
#ifdef Q_OS_WIN
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
#else
    if (handle_) {
        const std::lock_guard lock(heldMutex);
        heldPaths.removeOne(path_);
    }
#endif
}

bool HeldFile::isHeld() const {
    return handle_ != nullptr;
}

QByteArray HeldFile::read() const {
#ifdef Q_OS_WIN
    const auto handle = static_cast<HANDLE>(handle_);
    QByteArray bytes;
    // The handle keeps its position between calls, so each read first goes back to the start.
    if (!handle || SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, static_cast<qsizetype>(got));
    return bytes;
#else
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
#endif
}

FileReplace HeldFile::replace() {
#ifdef Q_OS_WIN
    return {};
#else
    return {
        [](QSaveFile& file) {
            // Checked when the step runs, not when replace() is called, so a file held or released
            // in between is treated rightly.
            if (!isHeldNow(file.fileName()))
                return file.commit();
            // Discards the new content, so the held file keeps its old bytes, and the false result
            // reports a refused commit.
            file.cancelWriting();
            return false;
        },
        [](const QString& from, const QString& to) {
            // Either end can block the rename: the file being moved or the one it would replace.
            return !isHeldNow(from) && !isHeldNow(to) && QFile::rename(from, to);
        },
        [](const QString& path) { return !isHeldNow(path) && QFile::remove(path); },
    };
#endif
}
