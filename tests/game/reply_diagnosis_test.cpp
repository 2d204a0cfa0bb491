#include "game/reply_diagnosis.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(whyReplyUnusable(QString::fromUtf8(c.reply)).toStdString(), c.why);
    }
}
