/*
 * Puts a reply problem into German words; only the wrong-root text carries the detail, no problem
 * gives an empty string.
 */
#include "game/reply_diagnosis.h"

QString whyReplyUnusable(const ReplyProblem& problem) {
    switch (problem.kind) {
    case ReplyProblem::Kind::None:
        break;
    case ReplyProblem::Kind::NotXml:
        return QStringLiteral("kein XML");
    case ReplyProblem::Kind::WrongRoot:
        return QStringLiteral("Wurzel <%1> statt <dsTV>").arg(problem.detail);
    }
    return {};
}
