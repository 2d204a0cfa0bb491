/*
 * Checks the functions that work on INI text in memory, without touching a file. findIniValue()
 * returns nothing for a missing key but empty text for a key without a value, and hasIniSection()
 * tells whether a section exists. setIniValue() returns a changed copy of the text, which the
 * tests compare byte for byte or feed back into the reader. Reading and writing have to agree on
 * which line holds a key, or a written value would not be found again.
 */
#include "settings/ini_text.h"

#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char* what;
    QByteArray text;
    std::optional<QString> expected; // nullopt: the reader must fall back to its default
};

// Puts quotes around a value so that a failure message tells an empty one from a missing one.
std::string show(const std::optional<QString>& value) {
    return value ? '"' + value->toStdString() + '"' : std::string("(missing)");
}

} // namespace

TEST(IniText, ReadsValuesByTheFileRules) {
    const QString value = QStringLiteral("value");
    // Every case looks up "hub" in "connections". Blanks are trimmed before quotes are removed, so
    // blanks inside quotes survive, and just one matching pair goes: two quotes on each side leave
    // one on each side. The first matching key wins, and the search goes on into later sections of
    // the same name. A section line without its closing bracket opens no section, so the keys
    // below it are not found.
    const ReadCase cases[] = {
        {"plain", "[connections]\nhub=value\n", value},
        {"section and key in other letter case", "[Connections]\nHUB=value\n", value},
        {"blanks around names and value", "  [ connections ]  \n  hub \t=  value \t\n", value},
        {"blanks inside the value stay", "[connections]\nhub= a  b \n", QStringLiteral("a  b")},
        {"double quotes", "[connections]\nhub=\"value\"\n", value},
        {"single quotes", "[connections]\nhub='value'\n", value},
        {"quotes keep the blanks they enclose", "[connections]\nhub=\" a \"\n",
         QStringLiteral(" a ")},
        {"only one pair of quotes goes", "[connections]\nhub=\"\"value\"\"\n",
         QStringLiteral("\"value\"")},
        {"quotes that do not match stay", "[connections]\nhub=\"value'\n",
         QStringLiteral("\"value'")},
        {"a lone quote stays", "[connections]\nhub=\"\n", QStringLiteral("\"")},
        {"an equals sign inside the value", "[connections]\nhub=a=b\n", QStringLiteral("a=b")},
        {"present and empty gives empty text", "[connections]\nhub=\n", QString()},
        {"present, only blanks, gives empty text", "[connections]\nhub=   \n", QString()},
        {"UTF-8 text", "[connections]\nhub=Straße\n", QStringLiteral("Straße")},
        {"CR LF line ends", "[connections]\r\nhub=value\r\n", value},
        {"CR line ends", "[connections]\rhub=value\r", value},
        {"no line end after the value", "[connections]\nhub=value", value},
        {"a byte order mark before the first section", "\xEF\xBB\xBF[connections]\nhub=value\n",
         value},
        {"the first of two equal keys", "[connections]\nhub=value\nHub=other\n", value},
        {"the key in a second section of the same name",
         "[connections]\nport=1\n[dialog]\nx=1\n[connections]\nhub=value\n", value},
        {"missing file or empty text", "", std::nullopt},
        {"missing section", "[dialog]\nhub=value\n", std::nullopt},
        {"missing key", "[connections]\nport=value\n", std::nullopt},
        {"the key in another section", "[connections]\n[dialog]\nhub=value\n", std::nullopt},
        {"a key before any section", "hub=value\n[connections]\n", std::nullopt},
        {"a line without an equals sign", "[connections]\nhub\n", std::nullopt},
        {"a commented-out key", "[connections]\n;hub=value\n#hub=value\n", std::nullopt},
        {"a section line without its bracket", "[connections\nhub=value\n", std::nullopt},
        {"a key name that only starts alike", "[connections]\nhubx=value\n", std::nullopt},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QString> found = findIniValue(c.text, u"connections", u"hub");
        // Compares optionals, so a missing key and a present but empty one count as different
        // results.
        EXPECT_EQ(found, c.expected) << show(found) << " instead of " << show(c.expected);
    }
}

TEST(IniText, ReadsAtMost2047CharactersOfAValue) {
    const QByteArray longValue(3000, 'a');
    const auto found = findIniValue("[s]\nk=\"" + longValue + "\"\n", u"s", u"k");
    ASSERT_TRUE(found);
    // The result is 2047 letters without a quote, so the quotes are removed before the value is
    // cut. Cutting first would leave the opening quote and 2046 letters.
    EXPECT_EQ(*found, QString(2047, u'a'));
}

TEST(IniText, FindsSectionsWithoutLetterCase) {
    // The commented-out "[dialog]" must not count as a section, while "[EMPTY]" counts although it
    // has no keys.
    const QByteArray text = "; [dialog]\n[Connections]\nhub=x\n[EMPTY]\n";
    EXPECT_TRUE(hasIniSection(text, u"connections"));
    EXPECT_TRUE(hasIniSection(text, u"empty"));
    EXPECT_FALSE(hasIniSection(text, u"dialog"));
}

TEST(IniText, ChangesAnExistingValueInPlaceAndNothingElse) {
    // Sets several traps for a careless rewrite: the same key in an earlier section, an indented
    // key in capitals, a line that is no key at all, CR LF line ends and a last line without one.
    const QByteArray before = "; written by hand\r\n"
                              "[extra]\r\n"
                              "hub=not this one\r\n"
                              "\r\n"
                              "[Connections]\r\n"
                              "  HUB = \"old host\"\r\n"
                              "odd line without equals\r\n"
                              "port=1234\r\n"
                              "[dialog]\r\n"
                              "x=5";
    // Only the value differs. The key keeps its indentation, its capitals and the blanks around
    // the equals sign, and the old quotes go because they were part of the replaced value.
    const QByteArray after = "; written by hand\r\n"
                             "[extra]\r\n"
                             "hub=not this one\r\n"
                             "\r\n"
                             "[Connections]\r\n"
                             "  HUB = Straße\r\n"
                             "odd line without equals\r\n"
                             "port=1234\r\n"
                             "[dialog]\r\n"
                             "x=5";
    EXPECT_EQ(setIniValue(before, u"connections", u"hub", u"Straße"), after);
}

TEST(IniText, AddsAMissingKeyAfterTheLastKeyOfItsSection) {
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    // The new line goes below the section's last key, so blank lines and comments that lead up to
    // the next section stay next to it. It takes the file's line end, and where the last line had
    // none, the text still ends without one: "hub=h" becomes "hub=h\ncom=7".
    const Case cases[] = {
        {"before the blank line and comment that end the section",
         "[connections]\nhub=h\nport=1\n\n; next\n[dialog]\nx=1\n",
         "[connections]\nhub=h\nport=1\ncom=7\n\n; next\n[dialog]\nx=1\n"},
        {"right after the section line when it has no keys",
         "[connections]\n; none yet\n[dialog]\n", "[connections]\ncom=7\n; none yet\n[dialog]\n"},
        {"in the first of two sections of the same name",
         "[connections]\nhub=h\n[connections]\nport=1\n",
         "[connections]\nhub=h\ncom=7\n[connections]\nport=1\n"},
        {"with the file's own line end", "[connections]\r\nhub=h\r\n",
         "[connections]\r\nhub=h\r\ncom=7\r\n"},
        {"after a last line without line end", "[connections]\nhub=h",
         "[connections]\nhub=h\ncom=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(setIniValue(c.before, u"connections", u"com", u"7"), c.after);
    }
}

TEST(IniText, AddsAMissingSectionAtTheEnd) {
    // Empty text gets no blank line in front of the new section, unlike text that already has
    // content.
    EXPECT_EQ(setIniValue("", u"dialog", u"x", u"1"), "[dialog]\nx=1\n");
    // The unfinished last line is ended first, then a blank line separates the new section. Both
    // use the CR LF found earlier in the text.
    EXPECT_EQ(setIniValue("[other]\r\nk=v", u"dialog", u"x", u"1"),
              "[other]\r\nk=v\r\n\r\n[dialog]\r\nx=1\r\n");
    EXPECT_EQ(setIniValue("; only a comment\n", u"dialog", u"x", u"1"),
              "; only a comment\n\n[dialog]\nx=1\n");
}

TEST(IniText, ReadsBackWhatItWroteAsTheReadingRulesSeeIt) {
    // "hub" is missing in the section being written but present in another one, so the write has
    // to add a key without touching its namesake.
    const QByteArray base = "; keep\n[connections]\nport=1\n[other]\nhub=no\n";
    // The quoted value does not come back as it went in: it is written with its quotes, and
    // reading removes them.
    const std::pair<QString, QString> writtenAndRead[] = {
        {QString(), QString()},
        {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("Bühne 1 = links"), QStringLiteral("Bühne 1 = links")},
        {QStringLiteral("'quoted'"), QStringLiteral("quoted")},
    };
    for (const auto& [value, readBack] : writtenAndRead) {
        SCOPED_TRACE(value.toStdString());
        // The first write uses other letter case than the second, which must still find the new
        // key and replace its value in place instead of adding a second one.
        const QByteArray written = setIniValue(base, u"CONNECTIONS", u"Hub", value);
        EXPECT_EQ(setIniValue(written, u"connections", u"hub", value), written)
            << "a second write of the same value changes nothing";
        EXPECT_EQ(findIniValue(written, u"connections", u"hub"), readBack);
        EXPECT_EQ(findIniValue(written, u"other", u"hub"), QStringLiteral("no"));
        EXPECT_TRUE(written.startsWith("; keep\n[connections]\nport=1\n"));
    }
}

// A server address pasted with the lines after it, or any other value with a line break, is
// written up to the break, wherever the key goes: in place, as a new key, in a new section.
TEST(IniText, WritesAValueUpToItsFirstLineBreakSoThatItAddsNoKeyAndNoSection) {
    const QByteArray base = "[connections]\nhub=old\n";
    // The second of each pair is what remains of the value. One that starts with a line break
    // becomes empty, even though text follows the break.
    const std::pair<QString, QString> writtenAndRead[] = {
        {QStringLiteral("10.0.0.5\n[ports]\nCOM1=/dev/null"), QStringLiteral("10.0.0.5")},
        {QStringLiteral("10.0.0.5\r\n[ports]\r\nCOM1=/dev/null"), QStringLiteral("10.0.0.5")},
        {QStringLiteral("10.0.0.5\r[ports]"), QStringLiteral("10.0.0.5")},
        {QStringLiteral("\nhub=10.0.0.5"), QString()},
    };
    // In the order given, these make setIniValue() change an existing key, add a key to an
    // existing section and add a whole section.
    const std::pair<const char16_t*, const char16_t*> places[] = {
        {u"connections", u"hub"}, {u"connections", u"port"}, {u"dialog", u"x"}};
    for (const auto& [value, readBack] : writtenAndRead) {
        SCOPED_TRACE(value.toStdString());
        for (const auto& [section, key] : places) {
            SCOPED_TRACE(QString::fromUtf16(key).toStdString());
            const QByteArray written = setIniValue(base, section, key, value);
            // Writing the shortened value must give the very same text, which shows that nothing
            // after the break left a trace.
            EXPECT_EQ(written, setIniValue(base, section, key, readBack));
            EXPECT_EQ(findIniValue(written, section, key), readBack);
            EXPECT_FALSE(hasIniSection(written, u"ports")) << written.toStdString();
        }
    }
    // The loop compares setIniValue() with itself, so this spells out the exact bytes once.
    EXPECT_EQ(setIniValue(base, u"connections", u"hub",
                          QStringLiteral("10.0.0.5\n[ports]\nCOM1=/dev/null")),
              "[connections]\nhub=10.0.0.5\n");
}
