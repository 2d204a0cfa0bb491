/*
 * Checks what ApplyReply reports about a reply it cannot use, and the German wording
 * whyReplyUnusable makes of that report. The first test looks at the wording, the second at the
 * kind, the root's name and the proceed flag behind it.
 */
#include "game/reply_diagnosis.h"

#include <gtest/gtest.h>

#include "game/reply_extraction.h"

namespace {

// The snapshot is thrown away, as only the reported problem matters here.
ReplyProblem problemOf(const char* reply) {
    TXMLData data;
    return ApplyReply(data, QString::fromUtf8(reply)).problem;
}

} // namespace

// An empty text means that the reply is usable. The wording for broken XML repeats nothing of the
// reply, while a wrong root is named.
TEST(ReplyDiagnosis, SaysWhyAReplyIsNoUsableDocument) {
    const struct {
        const char* reply;
        const char* why;
    } cases[] = {
        {"<dsTV><PARTIALS/></dsTV>", ""},
        {"<?xml version=\"1.0\"?>\n<dsTV/>\n", ""},
        {"<dsTV><unclosed></dsTV>", "kein XML"},
        {"GEHEIM <dsTV/>", "kein XML"},
        {"<dsTV/><dsTV/>", "kein XML"},
        {"", "kein XML"},
        {"<error>busy</error>", "Wurzel <error> statt <dsTV>"},
        {"<DSTV/>", "Wurzel <DSTV> statt <dsTV>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(whyReplyUnusable(problemOf(c.reply)).toStdString(), c.why);
    }
}

TEST(ReplyDiagnosis, TheOutcomeCarriesTheKindAndTheRootsNameAndProceedsOnlyWithoutAProblem) {
    using Kind = ReplyProblem::Kind;
    // Only the root's own name decides: a Fehler root is wrong even with dsTV as an attribute
    // value and as a child.
    const struct {
        const char* reply;
        ReplyProblem problem;
    } cases[] = {
        {"<dsTV/>", {}},
        {"kein XML", {Kind::NotXml, {}}},
        {"<dsTV>", {Kind::NotXml, {}}},
        {"<Fehler grund=\"dsTV\"><dsTV/></Fehler>", {Kind::WrongRoot, QStringLiteral("Fehler")}},
        {"<dstv/>", {Kind::WrongRoot, QStringLiteral("dstv")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        TXMLData data;
        const ReplyOutcome outcome = ApplyReply(data, QString::fromUtf8(c.reply));
        EXPECT_TRUE(outcome.problem == c.problem)
            << "kind " << static_cast<int>(outcome.problem.kind) << ", detail \""
            << outcome.problem.detail.toStdString() << '"';
        EXPECT_EQ(outcome.proceed, c.problem.kind == Kind::None);
    }
}
