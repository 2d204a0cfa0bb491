#pragma once

#include "connector_run.h"

/// The connector in a network of its own. In the test process SetUp runs the test again
/// inside namespaces of its own (or skips it, saying why, where this machine cannot make
/// them) and reports how it went there; the body runs only inside: it begins with
/// `if (RanOutside()) return;`.
class OwnNetworkConnectorRun : public ConnectorRun {
protected:
    OwnNetworkConnectorRun(bool ownMounts, bool needsNft);
    void SetUp() override;
    bool ranOutside() const { return ranOutside_; }

private:
    bool ownMounts_;
    bool needsNft_;
    bool ranOutside_ = false;
};
