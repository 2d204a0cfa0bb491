#pragma once

#include <QString>

/// Why a poll's reply did not reach the board: its kind, and the detail that kind names.
struct ReplyProblem {
    enum class Kind {
        None,      ///< the reply was usable
        NotXml,    ///< not one well-formed XML document
        WrongRoot, ///< a document whose root is not <dsTV>; detail holds the root's name
    };

    Kind kind = Kind::None;
    QString detail;

    bool operator==(const ReplyProblem&) const = default;
};

/// The problem in German for the operator and the log: "kein XML" or "Wurzel <x> statt
/// <dsTV>"; empty when there is none.
QString whyReplyUnusable(const ReplyProblem& problem);
