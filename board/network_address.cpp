#include "board/network_address.h"

namespace {

const QString scheme = QStringLiteral("tcp://");

NetworkAddressReading refused(const QString& problem) {
    return {std::nullopt, problem};
}

} // namespace

void PrintTo(const NetworkAddress& address, std::ostream* os) {
    *os << address.host.toStdString() << ":" << address.port;
}

bool isNetworkPortValue(const QString& value) {
    return value.startsWith(scheme, Qt::CaseInsensitive);
}

NetworkAddressReading readNetworkAddress(const QString& value) {
    if (!isNetworkPortValue(value))
        return refused(QStringLiteral("beginnt nicht mit tcp://"));
    const QString rest = value.mid(scheme.size());
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon < 0)
        return refused(QStringLiteral("kein Port angegeben"));
    QString host = rest.left(colon);
    const QString portText = rest.mid(colon + 1);
    // An IPv6 address carries colons of its own, so it comes in brackets.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        return refused(QStringLiteral("IPv6-Adresse ohne eckige Klammern"));
    if (host.isEmpty())
        return refused(QStringLiteral("kein Host angegeben"));
    if (host.contains(u'/') || host.contains(u' '))
        return refused(QStringLiteral("Host \"%1\" ist kein Rechnername").arg(host));
    if (portText.isEmpty())
        return refused(QStringLiteral("kein Port angegeben"));
    bool digitsOnly = true;
    for (const QChar c : portText)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    // Five digits always fit an int: "99999" is converted and fails the range check, "123456" and
    // "-1" fail it as -1.
    const int port = digitsOnly && portText.size() <= 5 ? portText.toInt() : -1;
    if (port < 1 || port > 65535)
        return refused(
            QStringLiteral("Port \"%1\" liegt nicht zwischen 1 und 65535").arg(portText));
    return {NetworkAddress{host, static_cast<quint16>(port)}, {}};
}
