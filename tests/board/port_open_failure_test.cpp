/*
 * Checks how a failed open is turned into a kind and a German text for the operator. The first
 * test feeds made-up error codes and access facts straight to explainOpenFailure. The second
 * drives a real ComPort through a missing device, a refused one and a working one, reading
 * lastOpenFailure after each step. Its refusal comes from DeviceRefusesUs, which changes the
 * rights of the pseudo-terminal or of the process for one scope.
 */
#include "board/port_open_failure.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "board/com_port.h"
#include "tools/boardview/board_pseudo_terminal.h"

namespace {

const QString device = QStringLiteral("/dev/ttyUSB0");

/// While it lives, the device refuses this process: as root, by acting as "nobody"; as
/// anyone else, by taking every permission off the device.
class DeviceRefusesUs {
public:
    // Permission bits do not stop root, so a root process hands the device to root and dialout
    // with mode 0660 and then gives up its effective user. That switch must come last, since chown
    // and chmod need the rights it drops. An early return leaves ready_ false.
    explicit DeviceRefusesUs(const QString& path) : path_(QFile::encodeName(path)) {
        if (::geteuid() == 0) {
            const group* dialout = ::getgrnam("dialout");
            if (!dialout || ::chown(path_.constData(), 0, dialout->gr_gid) != 0 ||
                ::chmod(path_.constData(), 0660) != 0 || ::seteuid(65534) != 0)
                return;
            // Set only once seteuid has succeeded, so the destructor switches back only after a
            // real switch.
            actingAsNobody_ = true;
        } else if (::chmod(path_.constData(), 0) != 0) {
            return;
        }
        ready_ = true;
    }
    // Going back to user 0 works because seteuid leaves the saved user ID at root. The device's
    // owner and mode stay changed; the test sets the mode again itself.
    ~DeviceRefusesUs() {
        if (actingAsNobody_) [[maybe_unused]]
            const int back = ::seteuid(0);
    }
    // A copy would switch the user back while the original still relies on the refusal.
    DeviceRefusesUs(const DeviceRefusesUs&) = delete;
    DeviceRefusesUs& operator=(const DeviceRefusesUs&) = delete;

    // False means the refusal was not set up, and a test must not count on Connect failing.
    bool ready() const { return ready_; }
    bool actingAsNobody() const { return actingAsNobody_; }

private:
    QByteArray path_;
    bool ready_ = false;
    bool actingAsNobody_ = false;
};

} // namespace

TEST(PortOpenFailure, NamesTheReasonAnOperatorCanActOn) {
    // Access is not denied here, so the same PermissionError that means missing rights for the
    // refused variant means another program holds the device for this one.
    const DeviceAccess present{
        .exists = true, .group = QStringLiteral("dialout"), .user = QStringLiteral("anna")};
    DeviceAccess refused = present;
    refused.accessDenied = true;
    // With no group known, the expected text still names dialout, so the advice stays complete.
    DeviceAccess refusedNoGroup = refused;
    refusedNoGroup.group.clear();
    struct Case {
        const char* name;
        QString path;
        QSerialPort::SerialPortError error;
        DeviceAccess access;
        PortOpenFailure expected;
    };
    // The access facts outweigh the error code: a denied device is NoPermission under OpenError as
    // well. An empty path gets a text without a device name, and an error with no case of its own
    // ends with the system's message.
    const Case cases[] = {
        {"no rights",
         device,
         QSerialPort::PermissionError,
         refused,
         {PortOpenFailureKind::NoPermission,
          QStringLiteral("Keine Berechtigung für /dev/ttyUSB0: das Benutzerkonto \"anna\" gehört "
                         "nicht zur Gruppe \"dialout\". Ein Administrator nimmt es auf (adduser "
                         "anna dialout); danach neu anmelden")}},
        {"no rights, whatever Qt calls it",
         device,
         QSerialPort::OpenError,
         refused,
         {PortOpenFailureKind::NoPermission,
          QStringLiteral("Keine Berechtigung für /dev/ttyUSB0: das Benutzerkonto \"anna\" gehört "
                         "nicht zur Gruppe \"dialout\". Ein Administrator nimmt es auf (adduser "
                         "anna dialout); danach neu anmelden")}},
        {"no group on the device",
         device,
         QSerialPort::PermissionError,
         refusedNoGroup,
         {PortOpenFailureKind::NoPermission,
          QStringLiteral("Keine Berechtigung für /dev/ttyUSB0: das Benutzerkonto \"anna\" gehört "
                         "nicht zur Gruppe \"dialout\". Ein Administrator nimmt es auf (adduser "
                         "anna dialout); danach neu anmelden")}},
        {"held by another program",
         device,
         QSerialPort::PermissionError,
         present,
         {PortOpenFailureKind::InUse,
          QStringLiteral("/dev/ttyUSB0 ist von einem anderen Programm belegt")}},
        {"unplugged",
         device,
         QSerialPort::DeviceNotFoundError,
         DeviceAccess{},
         {PortOpenFailureKind::NoDevice,
          QStringLiteral("/dev/ttyUSB0 fehlt (Gerät nicht angeschlossen?)")}},
        {"no device behind the name",
         QString(),
         QSerialPort::DeviceNotFoundError,
         DeviceAccess{},
         {PortOpenFailureKind::NoDevice,
          QStringLiteral("Für den gewählten COM-Port ist kein Gerät vorhanden")}},
        {"anything else",
         device,
         QSerialPort::UnsupportedOperationError,
         present,
         {PortOpenFailureKind::Other,
          QStringLiteral("/dev/ttyUSB0 lässt sich nicht öffnen: Inappropriate ioctl for device")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(explainOpenFailure(c.path, c.error,
                                     QStringLiteral("Inappropriate ioctl for device"), c.access),
                  c.expected);
    }
}

TEST(PortOpenFailure, TheComPortTellsWhyItCouldNotOpenAndForgetsItOnceOpen) {
    BoardPseudoTerminal board;
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("unplugged"));
    ComPort port;

    // The folder exists but the file was never made, so the open fails for want of a device.
    port.choose({QStringLiteral("COM2"), missing});
    EXPECT_FALSE(port.Connect());
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailureKind::NoDevice);
    EXPECT_TRUE(port.lastOpenFailure().text.contains(missing));

    port.choose({QStringLiteral("COM1"), board.devicePath()});
    {
        // The inner scope ends the refusal before the chmod below, which needs the rights of the
        // device's owner or of root.
        const DeviceRefusesUs refused(board.devicePath());
        // The skip returns from the test, and the destructor still runs and restores the user.
        if (!refused.ready())
            GTEST_SKIP() << "the device's permissions cannot be taken away here";
        EXPECT_FALSE(port.Connect());
    }
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailureKind::NoPermission);
    EXPECT_TRUE(port.lastOpenFailure().text.contains(board.devicePath()))
        << port.lastOpenFailure().text.toStdString();
    EXPECT_TRUE(port.lastOpenFailure().text.contains(QStringLiteral("\"dialout\"")))
        << port.lastOpenFailure().text.toStdString();

    ::chmod(QFile::encodeName(board.devicePath()).constData(), 0620);
    EXPECT_TRUE(port.Connect());
    // A successful open must reset the stored failure to its default value, or the old reason
    // would go on being shown.
    EXPECT_EQ(port.lastOpenFailure(), PortOpenFailure{});
}
