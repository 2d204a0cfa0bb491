/*
 * Cuts the text at its first line break and accepts the rest, so input is shortened rather than
 * refused.
 */
#include "ui/first_line_validator.h"

#include <algorithm>

#include "common/text_trim.h"

QValidator::State FirstLineValidator::validate(QString& input, int& position) const {
    const qsizetype kept = firstLine(input).size();
    if (kept < input.size()) {
        input.truncate(kept);
        // Keeps the cursor from lying past the new end.
        position = std::min(position, static_cast<int>(kept));
    }
    return Acceptable;
}
