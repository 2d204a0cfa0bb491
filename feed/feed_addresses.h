#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QtGlobal>

/// The addresses at which the feed's overlay can be opened, for the log and the tooltip. A
/// feed on a wildcard address ("0.0.0.0", "::") is reached at the machine's own addresses of
/// that family, which are named instead (those of the network first, loopback last); any other
/// address is named as it is.
QStringList feedAddresses(const QString& listenAddress, quint16 port,
                          const QList<QHostAddress>& machineAddresses);
