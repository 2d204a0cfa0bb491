/*
 * Turns a failed opening into a kind and a German text for the operator. inspectDeviceAccess
 * gathers the facts about the device and the account; explainOpenFailure combines them with Qt's
 * error without touching the device itself. Its tests run in order and the first match decides, so
 * moving one changes the diagnosis.
 */
#include "board/port_open_failure.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace {

// Debian's group for serial devices, named when the device's own bits grant no group.
const QString serialGroup = QStringLiteral("dialout");

} // namespace

void PrintTo(const PortOpenFailure& failure, std::ostream* os) {
    *os << "kind " << static_cast<int>(failure.kind) << ": " << failure.text.toStdString();
}

PortOpenFailure explainOpenFailure(const QString& devicePath, QSerialPort::SerialPortError error,
                                   const QString& systemText, const DeviceAccess& access) {
    if (devicePath.isEmpty())
        return {PortOpenFailureKind::NoDevice,
                QStringLiteral("Für den gewählten COM-Port ist kein Gerät vorhanden")};
    // A PermissionError with accessDenied set ends here as NoPermission; the same error without it
    // goes on to InUse.
    if (access.exists && access.accessDenied) {
        const QString group = access.group.isEmpty() ? serialGroup : access.group;
        const QString user = access.user.isEmpty() ? QStringLiteral("BENUTZER") : access.user;
        // The three-argument arg replaces all markers in one pass, so a "%2" inside the path stays
        // as it is.
        return {PortOpenFailureKind::NoPermission,
                QStringLiteral("Keine Berechtigung für %1: das Benutzerkonto \"%2\" gehört nicht "
                               "zur Gruppe \"%3\". Ein Administrator nimmt es auf (adduser %2 "
                               "%3); danach neu anmelden")
                    .arg(devicePath, user, group)};
    }
    // Either sign is enough, as the device can come or go between the failed opening and the
    // inspection.
    if (!access.exists || error == QSerialPort::DeviceNotFoundError)
        return {PortOpenFailureKind::NoDevice,
                QStringLiteral("%1 fehlt (Gerät nicht angeschlossen?)").arg(devicePath)};
    if (error == QSerialPort::PermissionError)
        return {PortOpenFailureKind::InUse,
                QStringLiteral("%1 ist von einem anderen Programm belegt").arg(devicePath)};
    return {PortOpenFailureKind::Other,
            QStringLiteral("%1 lässt sich nicht öffnen: %2").arg(devicePath, systemText)};
}

#ifdef Q_OS_WIN

DeviceAccess inspectDeviceAccess(const QString&) {
    // Windows grants serial ports to every user; only presence is not known beforehand.
    DeviceAccess access;
    // With accessDenied left false, a missing device is recognised here by Qt's
    // DeviceNotFoundError alone.
    access.exists = true;
    return access;
}

#else

namespace {

// An unknown id returns 0 with found still null, so both are tested. The name points into buffer
// and is copied into the QString before that goes.
QString groupName(gid_t id) {
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->gr_name);
}

// Works like groupName; an empty result makes explainOpenFailure print "BENUTZER" instead.
QString userName(uid_t id) {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

} // namespace

DeviceAccess inspectDeviceAccess(const QString& devicePath) {
    DeviceAccess access;
    // Filled in before the early return, so the user is reported for a missing device too.
    access.user = userName(::geteuid());
    const QByteArray path = QFile::encodeName(devicePath);
    struct stat info {};
    if (devicePath.isEmpty() || ::stat(path.constData(), &info) != 0)
        return access;
    access.exists = true;
    // The effective ids, as opening uses them (plain access() asks for the real ones).
    access.accessDenied = ::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
                          (errno == EACCES || errno == EPERM);
    // Mode 0660 names the device's group; 0640, 0600 or group id 0 leave it empty, and
    // explainOpenFailure falls back to serialGroup.
    if ((info.st_mode & S_IRGRP) && (info.st_mode & S_IWGRP) && info.st_gid != 0)
        access.group = groupName(info.st_gid);
    return access;
}

#endif
