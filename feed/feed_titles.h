#pragma once

#include <QByteArray>
#include <QJsonObject>

// The feed's document as tables for title tools: programs that read JSON only as an array of
// objects, one row each, or CSV, and map a title's fields to a row's columns by name; and as
// XML for tools that select with XPath. Each is made from the document feedDocument gives,
// so it says what /game.json says for the same poll. Column names are fixed: letters only,
// no spaces. Texts are UTF-8.

/// /titles/score.json: an array of one object with homeName, homeCode, homeScore,
/// homePeriod1 to homePeriod4, homeFouls, the same for guest, link and time (null before the
/// first poll).
QByteArray scoreTitlesJson(const QJsonObject& document);

/// /titles/players.json: an array of one object per player, the home team's first: team
/// ("home" or "guest"), row, number, name, boardName, points, fouls, onCourt, code, captain.
QByteArray playersTitlesJson(const QJsonObject& document);

/// /titles/score.csv: the table of scoreTitlesJson as CSV (RFC 4180: a header row of the
/// column names, commas, CRLF after every row; a field with a comma, quote, CR or LF in
/// quotes, quotes doubled). true and false as such, null as an empty field.
QByteArray scoreTitlesCsv(const QJsonObject& document);

/// /titles/players.csv: the table of playersTitlesJson as CSV, as scoreTitlesCsv.
QByteArray playersTitlesCsv(const QJsonObject& document);

/// /game.xml: the whole document under <game>, a key an element, an array's items elements
/// named for it without its plural "s" (/game/home/players/player[1]/name,
/// /game/home/periods/period[2]); true and false as such, null as an empty element. A
/// character XML cannot carry (a control character other than tab, LF and CR) becomes a blank.
QByteArray gameXml(const QJsonObject& document);
