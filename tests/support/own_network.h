#pragma once

#include <QString>
#include <QtGlobal>

// Tests that cut the network or change name resolution run in namespaces of their own, so
// that nothing outside them is touched: the test runs its own binary again under `unshare`
// (as root), with an environment variable that tells the re-run it is inside.

/// True in the re-run inside the namespaces.
bool insideOwnNetwork();

/// Brings up the loopback interface of a fresh network namespace, so 127.0.0.1 works.
bool bringLoopbackUp();

/// How the re-run went.
struct OwnNetworkRun {
    QString skipReason; ///< not empty: this machine cannot make the namespaces, and why
    int exitCode = -1;
    QString output;
};

/// Runs the current test again, alone, in a network namespace of its own (and a mount
/// namespace too when ownMounts), checking first that unshare (and nft when needsNft) work.
OwnNetworkRun rerunInOwnNetwork(bool ownMounts, bool needsNft);

/// Drops every TCP packet to and from a loopback port of this namespace until lifted.
class PacketDrop {
public:
    explicit PacketDrop(quint16 port);
    ~PacketDrop();
    PacketDrop(const PacketDrop&) = delete;
    PacketDrop& operator=(const PacketDrop&) = delete;

    bool active() const { return active_; }
    void lift();

private:
    bool active_ = false;
};

/// Puts a file over another path for this mount namespace only (a bind mount).
bool bindMountOver(const QString& file, const QString& target);
