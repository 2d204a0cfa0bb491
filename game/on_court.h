#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

/// Cuts a comma-separated value into items: items are not trimmed, empty items stay, and an
/// item that starts with a double quote runs to the next single double quote ("" is one quote).
QStringList splitCommaText(QStringView value);

/// The player codes that one reply lists as on court, matched without regard to letter case.
class OnCourtCodes {
public:
    /// Adds the items of one team's PLAYING value; an empty value adds nothing.
    void append(QStringView playing);
    /// Whether an item equals the player code, letter case disregarded.
    bool contains(const QString& code) const;

private:
    QSet<QString> folded_; // case-folded items: one lookup per player, not a scan of the list
};
