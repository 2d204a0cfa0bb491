#pragma once

#include <stdexcept>

#include <QString>
#include <QtGlobal>

/// A failure of the connection: lookup, refusal, time-out, closed link, write error.
class LinkError : public std::runtime_error {
public:
    explicit LinkError(const QString& message);
};

/// More bytes than the reply limit arrived before the terminator.
class LineLengthError : public LinkError {
public:
    explicit LineLengthError(qint64 limit);
};
