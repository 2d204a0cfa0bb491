/*
 * Turns text into signed 32-bit integers. tryStrToInt drops leading blanks and one sign, picks hex
 * or decimal by the prefix and hands the remaining digits to parseHex or parseDecimal; strToInt
 * and strToIntDef differ only in what they make of its empty result. Both parsers calculate in 64
 * bits, so a number that is too large is noticed before it is narrowed.
 */
#include "common/int_conversion.h"

namespace {

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::optional<std::uint32_t> parseHex(QStringView digits) {
    if (digits.isEmpty())
        return std::nullopt;
    // Checked after each digit, the value is below 2^32 before the next multiplication, so input
    // of any length cannot overflow it. Leading zeros do not count against the 32 bits.
    std::uint64_t value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c.unicode());
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::int64_t> parseDecimal(QStringView digits, bool negative) {
    if (digits.isEmpty())
        return std::nullopt;
    // The limit is for the magnitude, as the sign is applied last: -2147483648 passes, 2147483648
    // does not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text).toStdString()) {}

std::optional<std::int32_t> tryStrToInt(const QString& text) {
    QStringView rest(text);
    while (!rest.isEmpty() && rest.front() == u' ')
        rest = rest.mid(1);
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    QStringView hexDigits;
    bool isHex = true;
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        hexDigits = rest.mid(1);
    else if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        hexDigits = rest.mid(2);
    else
        isHex = false;

    if (isHex) {
        const auto bits = parseHex(hexDigits);
        if (!bits)
            return std::nullopt;
        // Hex may use all 32 bits; the sign then flips the two's-complement value.
        const auto value = static_cast<std::int32_t>(*bits);
        // Negated as unsigned, because negating the lowest int32 would overflow: "-$FFFFFFFF"
        // gives 1, "-$80000000" stays -2147483648.
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)) : value;
    }
    const auto value = parseDecimal(rest, negative);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::int32_t strToInt(const QString& text) {
    if (const auto value = tryStrToInt(text))
        return *value;
    throw ConversionError(text);
}

std::int32_t strToIntDef(const QString& text, std::int32_t fallback) {
    return tryStrToInt(text).value_or(fallback);
}
