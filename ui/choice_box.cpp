#include "ui/choice_box.h"

#include <QRegularExpression>
#include <stdexcept>

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // The operator's pick becomes the index; programmatic changes go through setItemIndex.
    connect(this, &QComboBox::activated, this, [this](int index) { itemIndex_ = index; });
}

void ChoiceBox::setItemIndex(int index) {
    itemIndex_ = index < 0 ? -1 : index;
    setCurrentIndex(itemIndex_ < count() ? itemIndex_ : -1);
}

void ChoiceBox::setItemsFromText(const QString& text) {
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a line end after the last entry opens no new entry
    clear();
    addItems(lines);
    setItemIndex(-1);
}

QString ChoiceBox::selectedText() const {
    if (itemIndex_ < 0 || itemIndex_ >= count())
        throw std::runtime_error("Kein Eintrag der Liste ist ausgewählt");
    return itemText(itemIndex_);
}
