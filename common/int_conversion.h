#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <QString>

/// A text that is not an integer by the program's one conversion rule.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text);
};

/// Optional blanks (0x20 only), an optional sign, then decimal digits that fit 32 bits,
/// or up to 32 bits of hex after "$", "x", "X", "0x" or "0X". Nothing may follow.
std::optional<std::int32_t> tryStrToInt(const QString& text);

/// As tryStrToInt, but a failure throws ConversionError with the message
/// "'<text>' ist kein gültiger Integerwert".
std::int32_t strToInt(const QString& text);

/// As tryStrToInt, with a fallback for anything that is not a number.
std::int32_t strToIntDef(const QString& text, std::int32_t fallback);
