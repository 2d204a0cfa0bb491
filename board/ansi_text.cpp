#include "board/ansi_text.h"

#ifdef Q_OS_WIN
#include <QList>
#include <QString>

#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#include <locale.h>
#endif

#include <algorithm>
#include <optional>
#include <stdexcept>

#ifdef Q_OS_WIN

unsigned boardCodePage(unsigned ansiCodePage) {
    constexpr unsigned windows1252 = 1252;
    CPINFO info{};
    if (!GetCPInfo(ansiCodePage, &info) || info.MaxCharSize != 1)
        return windows1252;
    return ansiCodePage;
}

struct AnsiText::Converter {
    unsigned codePage;
};

AnsiText::AnsiText() : AnsiText(GetACP()) {}
AnsiText::AnsiText(unsigned ansiCodePage)
    : converter_(std::make_unique<Converter>(Converter{boardCodePage(ansiCodePage)})) {}
AnsiText::~AnsiText() = default;

unsigned AnsiText::codePage() const {
    return converter_->codePage;
}

namespace {

const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// The code page's own bytes for the text; nothing when it lacks a character of it.
std::optional<QByteArray> exactly(const QString& text, unsigned codePage) {
    if (text.isEmpty())
        return QByteArray();
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide(text), text.size(),
                                         nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide(text), text.size(), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// The system's own best fit: its nearest character, else the code page's default character.
QByteArray bestFit(const QString& character, unsigned codePage) {
    const int size = WideCharToMultiByte(codePage, 0, wide(character), character.size(), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return QByteArrayLiteral("?");
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(codePage, 0, wide(character), character.size(), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

bool isMark(char32_t code) {
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

QString withoutMarks(const QString& text) {
    QString kept;
    for (const uint code : text.toUcs4()) {
        const auto character = static_cast<char32_t>(code);
        if (!isMark(character))
            kept += QString::fromUcs4(&character, 1);
    }
    return kept;
}

QByteArray encodeEach(const QString& text, unsigned codePage);

// One character the code page lacks, spelled as the Linux build's transliteration spells it
// wherever Unicode says how: a stray combining mark gives nothing, a compatibility character
// (a ligature, a Roman numeral) its letters, a letter with marks its base letter. Only what
// Unicode leaves open goes to the system's best fit ("Ł" to "L", else "?").
QByteArray nearest(const QString& character, unsigned codePage) {
    const QList<uint> codes = character.toUcs4();
    if (!codes.isEmpty() && std::all_of(codes.cbegin(), codes.cend(), [](uint code) {
            return isMark(static_cast<char32_t>(code));
        }))
        return {};
    const QString compatible = character.normalized(QString::NormalizationForm_KC);
    if (compatible != character)
        return encodeEach(compatible, codePage);
    const QString base = withoutMarks(character.normalized(QString::NormalizationForm_KD));
    if (!base.isEmpty() && base != character)
        return encodeEach(base, codePage);
    return bestFit(character, codePage);
}

// Character by character (a surrogate pair is one), so that each gets its own nearest.
QByteArray encodeEach(const QString& text, unsigned codePage) {
    QByteArray bytes;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length =
            text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2
                                                                                                : 1;
        const QString character = text.mid(at, length);
        const std::optional<QByteArray> own = exactly(character, codePage);
        bytes += own ? *own : nearest(character, codePage);
        at += length;
    }
    return bytes;
}

} // namespace

QByteArray AnsiText::encode(const QString& text) {
    // Most lines are all in the code page: one call.
    if (const std::optional<QByteArray> bytes = exactly(text, converter_->codePage))
        return *bytes;
    return encodeEach(text, converter_->codePage);
}

#else

namespace {

// Moves past one UTF-8 sequence, so that a character iconv refuses costs exactly one "?".
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

// Transliteration follows the calling thread's locale (under "C" it gives "?" for letters
// like "ł"), so the conversion runs under a UTF-8 locale of its own, not the environment's.
struct AnsiText::Converter {
    locale_t utf8Locale = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
    iconv_t descriptor = iconv_t(-1);

    Converter() {
        const locale_t previous = utf8Locale ? uselocale(utf8Locale) : locale_t(nullptr);
        descriptor = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8");
        if (utf8Locale)
            uselocale(previous);
        if (descriptor == iconv_t(-1)) {
            if (utf8Locale)
                freelocale(utf8Locale);
            throw std::runtime_error("Die Umwandlung nach Windows-1252 ist nicht verfügbar");
        }
    }
    ~Converter() {
        iconv_close(descriptor);
        if (utf8Locale)
            freelocale(utf8Locale);
    }
};

AnsiText::AnsiText() = default;
AnsiText::~AnsiText() = default;

unsigned AnsiText::codePage() const {
    return 1252;
}

namespace {

// Windows-1252 holds ASCII and U+00A0..U+00FF (umlauts, sharp s) at their Latin-1 places.
bool sameInLatin1AndCodePage(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        return code < 0x80 || (code >= 0xA0 && code <= 0xFF);
    });
}

} // namespace

QByteArray AnsiText::encode(const QString& text) {
    // Most lines need no conversion at all; iconv is the expensive part of a poll.
    if (sameInLatin1AndCodePage(text))
        return text.toLatin1();
    // Set up at first use, so that a system without the code page still starts.
    if (!converter_)
        converter_ = std::make_unique<Converter>();
    QByteArray input = text.toUtf8();
    char* in = input.data();
    std::size_t inLeft = static_cast<std::size_t>(input.size());
    // Transliteration rarely gives more than a few bytes per character; grown when needed.
    QByteArray output(input.size() * 2 + 16, Qt::Uninitialized);
    qsizetype used = 0;

    const locale_t previous =
        converter_->utf8Locale ? uselocale(converter_->utf8Locale) : locale_t(nullptr);
    iconv(converter_->descriptor, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* out = output.data() + used;
        std::size_t outLeft = static_cast<std::size_t>(output.size() - used);
        const std::size_t result = iconv(converter_->descriptor, &in, &inLeft, &out, &outLeft);
        used = out - output.data();
        if (result != std::size_t(-1))
            break;
        if (errno == E2BIG || outLeft == 0) {
            output.resize(output.size() * 2);
            continue;
        }
        // A character that iconv neither converts nor transliterates.
        output[used++] = '?';
        const std::size_t skip =
            std::min(inLeft, utf8SequenceLength(static_cast<unsigned char>(*in)));
        in += skip;
        inLeft -= skip;
    }
    if (converter_->utf8Locale)
        uselocale(previous);
    output.resize(used);
    return output;
}

#endif
