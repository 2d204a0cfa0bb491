/*
 * Plays a test's body inside separate namespaces: outside them SetUp starts the rerun, passes on
 * its output and takes over its verdict.
 */
#include "own_network_run.h"

#include <iostream>

#include "support/own_network.h"

OwnNetworkConnectorRun::OwnNetworkConnectorRun(bool ownMounts, bool needsNft)
    : ownMounts_(ownMounts), needsNft_(needsNft) {}

void OwnNetworkConnectorRun::SetUp() {
    if (insideOwnNetwork())
        return;
    const OwnNetworkRun run = rerunInOwnNetwork(ownMounts_, needsNft_);
    // A skip returns from SetUp here, and gtest leaves out the body.
    if (!run.skipReason.isEmpty())
        GTEST_SKIP() << run.skipReason.toStdString();
    std::cout << run.output.toStdString() << std::flush;
    EXPECT_EQ(run.exitCode, 0) << "the test failed in its own network namespace (output above)";
    ranOutside_ = true;
}
