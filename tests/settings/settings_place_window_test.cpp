/*
 * Runs the place rule through the real main window. Each PlaceCase sets up a program folder and a
 * user's folder, lets inspectSettingsFolders and chooseSettingsPath pick the path, and opens
 * Tfr_main on it. The server box then tells which file was read, and after a changed address and
 * FormClose the two files tell where it was written. The order matters: folders and files first,
 * then the write protection, then the window.
 */
#include "app/tfr_main.h"

#include <memory>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "settings/settings_location.h"
#include "support/read_only_folder.h"
#include "support/test_ports.h"

namespace {

enum class Place { Beside, User, Nowhere };

const char* placeName(Place place) {
    return place == Place::Beside ? "beside the program" : place == Place::User ? "user" : "none";
}

/// Where the program folder and the user's folder stand at start, and what must follow.
struct PlaceCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    std::string name;
    bool programWritable;
    bool fileBeside;
    bool userFolder;
    bool fileInUserFolder;
    Place readFrom;  // Nowhere: the defaults
    Place writtenTo; // Nowhere: the error box, nothing changed
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlaceCase.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name << " (read " << placeName(c.readFrom) << ", written " << placeName(c.writtenTo)
        << ")";
}

// The two files differ in nothing but the hub, which is how the server box reveals the one that
// was read.
QByteArray settingsNaming(const char* hub) {
    // /dev/null stands in for an adapter, so that no machine device is ever listed.
    return QByteArray("[connections]\nhub=") + hub + "\n[ports]\nCOM1=/dev/null\n";
}

const QByteArray besideText = settingsNaming("beside.example");
const QByteArray userText = settingsNaming("user.example");

/// A program folder and a user's configuration folder of the test's own; the real window
/// on the settings path they lead to.
class SettingsPlace : public ::testing::TestWithParam<PlaceCase> {
protected:
    QString file(Place place) const {
        return (place == Place::Beside ? program : userFolder) + QStringLiteral("/Lisquor.ini");
    }

    // A failed ASSERT returns from this helper alone, and the test goes on. The bytes are flushed
    // when the QFile is destroyed at the end.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Tells a missing file (nullopt) from an empty one (an empty array), which the checks for an
    // untouched place depend on.
    static std::optional<QByteArray> read(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // Has to be declared before program and userFolder, whose initializers use it. As readOnly
    // comes later, it is destroyed before the temporary folder is removed, also after a skip.
    QTemporaryDir root;
    QString program = root.filePath(QStringLiteral("program"));
    QString userFolder = root.filePath(QStringLiteral("config/mondrel-connector"));
    std::unique_ptr<ReadOnlyFolder> readOnly;
    QStringList errors;
};

// The path is chosen once for reading and writing. In WritableWithoutFileBesideButOneForTheUser it
// leads beside the program, so the window shows the defaults although the user has a file, and
// that file must stay unchanged.
const PlaceCase placeCases[] = {
    {"WritableWithFileBeside", true, true, true, true, Place::Beside, Place::Beside},
    {"WritableWithoutFile", true, false, false, false, Place::Nowhere, Place::Beside},
    {"WritableWithoutFileBesideButOneForTheUser", true, false, true, true, Place::Nowhere,
     Place::Beside},
    {"ReadOnlyWithFileBeside", false, true, false, false, Place::Beside, Place::Nowhere},
    {"ReadOnlyWithoutFileOrUserFolder", false, false, false, false, Place::Nowhere, Place::User},
    {"ReadOnlyWithoutFileAndAnEmptyUserFolder", false, false, true, false, Place::Nowhere,
     Place::User},
    {"ReadOnlyWithTheUsersFile", false, false, true, true, Place::User, Place::User},
};

} // namespace

TEST_P(SettingsPlace, ReadsAndWritesTheFileWhereThePlaceRuleSays) {
    const PlaceCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(program));
    if (c.fileBeside)
        write(file(Place::Beside), besideText);
    if (c.userFolder) {
        ASSERT_TRUE(QDir().mkpath(userFolder));
    }
    if (c.fileInUserFolder)
        write(file(Place::User), userText);
    if (!c.programWritable) {
        readOnly = std::make_unique<ReadOnlyFolder>(program);
        if (!readOnly->refusesNewFiles())
            GTEST_SKIP() << ReadOnlyFolder::whyItMayNot();
    }

    const QString path = chooseSettingsPath(inspectSettingsFolders(program, userFolder));
    {
        // The inner block destroys the window before the files are examined, so anything its
        // destructor might write would be noticed too.
        Tfr_main window(ConnectorEnvironment{
            path, [this](const QString& message) { errors << message; }, {}, {}, testPortLister()});
        const QString shown = c.readFrom == Place::Beside ? QStringLiteral("beside.example")
                              : c.readFrom == Place::User ? QStringLiteral("user.example")
                                                          : QStringLiteral("localhost");
        EXPECT_EQ(window.Edit_Server->text(), shown);
        window.Edit_Server->setText(QStringLiteral("changed.example"));
        window.runShowingErrors([&window] { window.FormClose(); }); // as closing the window does
    }
    readOnly.reset();

    const std::optional<QByteArray> beside = read(file(Place::Beside));
    const std::optional<QByteArray> inUserFolder = read(file(Place::User));
    // The one case that writes nowhere has its file in a read-only program folder, so the error
    // has to name that path.
    if (c.writtenTo == Place::Nowhere) {
        EXPECT_EQ(errors, QStringList{QStringLiteral("In %1 kann nicht geschrieben werden")
                                          .arg(QDir::toNativeSeparators(file(Place::Beside)))});
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        const std::optional<QByteArray>& written =
            c.writtenTo == Place::Beside ? beside : inUserFolder;
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(written->contains("hub=changed.example")) << written->toStdString();
    }
    // The other place is left as it was: no file appears, none changes.
    if (c.writtenTo != Place::Beside) {
        // Two empty optionals compare equal, so this covers both an unchanged file and one that
        // still does not exist. A case that writes nowhere passes through both blocks.
        EXPECT_EQ(beside, c.fileBeside ? std::optional(besideText) : std::nullopt);
    }
    if (c.writtenTo != Place::User) {
        EXPECT_EQ(inUserFolder, c.fileInUserFolder ? std::optional(userText) : std::nullopt);
        EXPECT_EQ(QFileInfo::exists(userFolder), c.userFolder) << "no folder made for nothing";
    }
}

// With the empty prefix a case is called
// SettingsPlace.ReadsAndWritesTheFileWhereThePlaceRuleSays/WritableWithFileBeside, for example.
INSTANTIATE_TEST_SUITE_P(, SettingsPlace, ::testing::ValuesIn(placeCases),
                         [](const auto& info) { return info.param.name; });
