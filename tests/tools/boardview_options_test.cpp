#include "tools/boardview/boardview_options.h"

#include <gtest/gtest.h>

#include "tools/common/command_line.h"

namespace {

QStringList words(const char* line) {
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

TEST(BoardviewOptions, TakesACaptureWithItsSpeedAndMoment) {
    const BoardviewOptions options =
        parseBoardviewOptions(words("--replay f.capture --speed 4 --at 20:41:00 --text"));
    EXPECT_EQ(options.replayPath, QStringLiteral("f.capture"));
    EXPECT_EQ(options.speed, 4);
    EXPECT_EQ(options.at, QTime(20, 41, 0));
    EXPECT_TRUE(options.text);
    EXPECT_EQ(parseBoardviewOptions(words("--replay f")).speed, 1) << "recorded pace";
    EXPECT_FALSE(parseBoardviewOptions(words("--replay f")).at.has_value());
}

TEST(BoardviewOptions, RefusesCaptureOptionsThatDoNotFit) {
    for (const char* line :
         {"--at 20:41:00", "--speed 2", "--replay f --at 25:00:00", "--replay f --at 20:41",
          "--replay f --speed 0", "--replay f --device /dev/ttyS0", "--replay f --link x",
          "--replay="}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(parseBoardviewOptions(words(line)), UsageError);
    }
}
