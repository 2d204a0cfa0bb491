#pragma once

/// Faults the simulator puts into its answers to data requests, for rehearsals and tests.
/// Connect and disconnect messages are always answered at once. Counts are per connection.
struct FaultPlan {
    int firstFaultyPoll = 1;   ///< faults apply from this data request on
    bool silent = false;       ///< no answer at all
    int lateMs = 0;            ///< answer this late
    int tricklePieceBytes = 0; ///< > 0: send the answer in pieces of this size ...
    int tricklePauseMs = 200;  ///< ... with this pause between them
    bool garbage = false;      ///< answer bytes that decode to no text
    bool notDstv = false;      ///< answer a well-formed document that is not "dsTV"
    int closeAfterPolls = 0;   ///< > 0: close the connection after answering this many polls
};
