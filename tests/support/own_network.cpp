/*
 * Runs the current gtest test again under unshare and gives that second process the means to cut
 * traffic and cover files. In the outer process rerunInOwnNetwork probes the tools first and turns
 * each failed probe into a skip reason, then starts the binary with a filter and a marker
 * variable. The inner process recognises itself by that marker and needs loopback up before it can
 * use 127.0.0.1. PacketDrop and bindMountOver act on whatever namespace they are called in, so
 * they belong in the inner process.
 */
#include "support/own_network.h"

#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char insideVariable[] = "MONDREL_OWN_NETWORK";
constexpr int probeTimeoutMs = 30000;
constexpr int rerunTimeoutMs = 240000;

QString findTool(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // The system folders are often not in an ordinary PATH, so this second search looks in just
    // these three.
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
}

struct ToolRun {
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                int timeoutMs = probeTimeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return {-1, process.errorString()};
    process.write(input);
    // The end of input tells a tool that reads standard input, such as nft with "-f -", that the
    // rules are complete.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Collects the killed process, so that the QProcess is not destroyed while it still runs;
        // the output up to then is kept for the message.
        process.waitForFinished(timeoutMs);
        return {-1, QString::fromLocal8Bit(process.readAll()) + QStringLiteral("(timed out)")};
    }
    // A crash leaves no usable exit code, so it gives -1, as a failed start and a time-out do.
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {exitCode, QString::fromLocal8Bit(process.readAll())};
}

QString nftPath() {
    return findTool(QStringLiteral("nft"));
}

// On loopback both directions of a connection arrive through the input hook, so one chain is
// enough: for port 8080 it drops packets sent to 8080 and the answers that come from 8080.
QByteArray dropRules(quint16 port) {
    const QByteArray number = QByteArray::number(port);
    return "table inet mondrel_test {\n"
           "  chain input {\n"
           "    type filter hook input priority 0; policy accept;\n"
           "    tcp dport " +
           number + " drop\n    tcp sport " + number + " drop\n  }\n}\n";
}

} // namespace

bool insideOwnNetwork() {
    return qEnvironmentVariable(insideVariable) == QStringLiteral("1");
}

bool bringLoopbackUp() {
    // The socket sends nothing; it is only a handle for the interface requests below.
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (control < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(control, SIOCGIFFLAGS, &request) == 0;
    // The flags were read first, so adding IFF_UP leaves the others as they were.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(control, SIOCSIFFLAGS, &request) == 0;
    ::close(control);
    return up;
}

OwnNetworkRun rerunInOwnNetwork(bool ownMounts, bool needsNft) {
    if (::geteuid() != 0)
        return {QStringLiteral("needs root for a network namespace of its own"), -1, {}};
    const QString unshare = findTool(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return {QStringLiteral("unshare (util-linux) is not installed"), -1, {}};
    QStringList namespaces{QStringLiteral("--net")};
    if (ownMounts)
        namespaces << QStringLiteral("--mount");
    // Runs a harmless command in the same namespaces, so that a refusal becomes a skip and not a
    // failed test.
    const ToolRun probe = runTool(unshare, namespaces + QStringList{QStringLiteral("true")});
    if (probe.exitCode != 0)
        return {QStringLiteral("unshare is not permitted here: ") + probe.output.trimmed(), -1, {}};
    if (needsNft) {
        const QString nft = nftPath();
        if (nft.isEmpty())
            return {QStringLiteral("nft (nftables) is not installed"), -1, {}};
        // The trial rules load into a network namespace that ends with this nft process, so
        // nothing has to be removed afterwards.
        const ToolRun filter = runTool(
            unshare, {QStringLiteral("--net"), nft, QStringLiteral("-f"), QStringLiteral("-")},
            dropRules(9));
        if (filter.exitCode != 0)
            return {QStringLiteral("nft cannot filter packets here: ") + filter.output.trimmed(),
                    -1,
                    {}};
    }

    // This is null outside a running test, so the function must be called from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(insideVariable), QStringLiteral("1"));
    // The "--" ends unshare's own options, so the gtest options reach the test binary. The whole
    // test gets 240 seconds, where a probe gets 30.
    const ToolRun rerun = runTool(
        unshare,
        namespaces + QStringList{QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                                 QStringLiteral("--gtest_filter=") + filter,
                                 QStringLiteral("--gtest_color=no")},
        {}, environment, rerunTimeoutMs);
    return {{}, rerun.exitCode, rerun.output};
}

PacketDrop::PacketDrop(quint16 port) {
    active_ =
        runTool(nftPath(), {QStringLiteral("-f"), QStringLiteral("-")}, dropRules(port)).exitCode ==
        0;
}

PacketDrop::~PacketDrop() {
    lift();
}

void PacketDrop::lift() {
    if (!active_)
        return;
    // Deleting the table takes its chain and both rules with it. Clearing active_ afterwards makes
    // a second call, or the destructor after an explicit lift, do nothing.
    runTool(nftPath(), {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"),
                        QStringLiteral("mondrel_test")});
    active_ = false;
}

bool bindMountOver(const QString& file, const QString& target) {
    // The target must already exist, because a bind mount covers a path and does not create one.
    return ::mount(QFile::encodeName(file).constData(), QFile::encodeName(target).constData(),
                   nullptr, MS_BIND, nullptr) == 0;
}
