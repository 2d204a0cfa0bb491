/*
 * Builds the XML text for a simulated game and recognises such a text by its root element.
 * dstvDocument fills one tree from both teams, home before guest in each part: names and quarter
 * points first, then the period fouls, then the players. The helpers append to the node they are
 * given, so the order of calls is the order in the document.
 */
#include "tools/statsim/dstv_document.h"

#include <sstream>
#include <string_view>

#include <QStringList>
#include <pugixml.hpp>

namespace {

// pugixml keeps its own copy of the value, so the temporary UTF-8 bytes may go, and it escapes
// characters such as & when saving.
void addText(pugi::xml_node parent, const char* name, const QString& value) {
    parent.append_child(name).text().set(value.toUtf8().constData());
}

void addNumber(pugi::xml_node parent, const char* name, int value) {
    addText(parent, name, QString::number(value));
}

// The entries of onCourt are indexes into players, not player codes: 0 and 3 give the codes of the
// first and fourth player, joined by a comma.
QString playingList(const SimTeam& team) {
    QStringList codes;
    for (int player : team.onCourt)
        codes << team.players[player].code;
    return codes.join(u',');
}

void addPartials(pugi::xml_node root, const SimTeam& team) {
    pugi::xml_node partials = root.append_child("PARTIALS");
    addText(partials, "TEAMNM", team.name);
    addText(partials, "TEAMCD", team.code);
    addText(partials, "PLAYING", playingList(team));
    const char* quarters[] = {"Q1", "Q2", "Q3", "Q4"};
    for (int quarter = 0; quarter < 4; ++quarter)
        addNumber(partials, quarters[quarter], team.quarterPoints[quarter]);
}

// Players of both teams become siblings under the root; the team code in PLYEQP tells them apart.
void addStats(pugi::xml_node root, const SimTeam& team) {
    for (const SimPlayer& player : team.players) {
        pugi::xml_node stats = root.append_child("STATS");
        addText(stats, "PLYRCD", player.code);
        addText(stats, "PLYRNM", player.name);
        addText(stats, "PLYEQP", team.code);
        addText(stats, "PLYDRSL", player.jersey);
        addNumber(stats, "PNTS", player.points);
        addNumber(stats, "CM", player.fouls);
    }
}

} // namespace

QString dstvDocument(const SimTeam& home, const SimTeam& guest) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("dsTV");
    addPartials(root, home);
    addPartials(root, guest);
    pugi::xml_node fouls = root.append_child("FOULS");
    addNumber(fouls, "TEAMAPERIOD", home.periodFouls);
    addNumber(fouls, "TEAMBPERIOD", guest.periodFouls);
    addStats(root, home);
    addStats(root, guest);
    std::ostringstream text;
    document.save(text, "  ", pugi::format_indent | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    return QString::fromStdString(text.str());
}

bool isDstvDocument(const QString& text) {
    pugi::xml_document document;
    const QByteArray bytes = text.toUtf8();
    if (!document.load_buffer(bytes.constData(), bytes.size(), pugi::parse_default,
                              pugi::encoding_utf8))
        return false;
    // Compares the characters, not the pointers, and is case-sensitive. Nothing below the root is
    // checked.
    return std::string_view(document.document_element().name()) == "dsTV";
}
