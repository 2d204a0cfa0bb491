/*
 * Makes a folder refuse new files while the object lives and gives access back in the destructor.
 * On Linux the write permission goes first, and the immutable attribute follows only if a probe
 * file can still be created. On Windows a deny entry is merged into the folder's access list, and
 * the saved descriptor supplies the old list later. Failed system calls are not reported, so
 * refusesNewFiles is the way to learn the outcome.
 */
#include "support/read_only_folder.h"

#include <utility>

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>

#include <aclapi.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

ReadOnlyFolder::ReadOnlyFolder(QString path) : path_(std::move(path)) {
#ifdef Q_OS_WIN
    denyNewFiles();
#else
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The result is kept so that the destructor clears the attribute only if it was set here.
    if (!refusesNewFiles())
        immutable_ = setImmutable(true);
#endif
}

ReadOnlyFolder::~ReadOnlyFolder() {
#ifdef Q_OS_WIN
    restoreAccess();
#else
    // The attribute must go first, because permissions of an immutable folder cannot be changed.
    if (immutable_)
        setImmutable(false);
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

bool ReadOnlyFolder::refusesNewFiles() const {
    QFile probe(path_ + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    return false;
}

const char* ReadOnlyFolder::whyItMayNot() {
#ifdef Q_OS_WIN
    return "wine keeps Windows' access rights without enforcing them";
#else
    return "this file system lets root write into any folder";
#endif
}

#ifdef Q_OS_WIN

namespace {

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

void ReadOnlyFolder::denyNewFiles() {
    const std::wstring path = nativePath(path_);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR saved = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &saved) != ERROR_SUCCESS)
        return;
    // The list in dacl points into this descriptor, so it must stay allocated until restoreAccess
    // has used it.
    savedSecurity_ = saved;
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof everyone;
    if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize))
        return;
    EXPLICIT_ACCESS_W deny{};
    deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    deny.grfAccessMode = DENY_ACCESS;
    // The entry applies to the folder alone and is not passed on to what it contains.
    deny.grfInheritance = NO_INHERITANCE;
    BuildTrusteeWithSidW(&deny.Trustee, everyone);
    PACL denying = nullptr;
    // This builds a new list and leaves the saved one unchanged; the new one is freed separately
    // below.
    if (SetEntriesInAclW(1, &deny, dacl, &denying) != ERROR_SUCCESS)
        return;
    SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION, nullptr, nullptr, denying, nullptr);
    LocalFree(denying);
}

void ReadOnlyFolder::restoreAccess() {
    if (!savedSecurity_)
        return;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (GetSecurityDescriptorDacl(savedSecurity_, &present, &dacl, &defaulted) && present) {
        const std::wstring path = nativePath(path_);
        SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    }
    LocalFree(savedSecurity_);
}

#else

bool ReadOnlyFolder::setImmutable(bool on) const {
    const int folder = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0;
    // Only the immutable bit changes; the folder's other attributes are written back as read.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(folder);
    return done;
}

#endif
