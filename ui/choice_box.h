#pragma once

#include <QComboBox>

/// A choose-only drop-down list whose selected index may point past its last entry
/// (it then shows no entry, and the index is kept so it can be written back unchanged).
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);

    /// The selected index: -1 for none; may be larger than the last entry.
    int itemIndex() const { return itemIndex_; }
    /// A negative index gives -1; an index past the last entry is kept and shows nothing.
    void setItemIndex(int index);
    /// Replaces the entries, one per line (CR, LF or CR LF ends a line).
    void setItemsFromText(const QString& text);
    /// The text of the selected entry; throws when no entry is selected.
    QString selectedText() const;

private:
    int itemIndex_ = -1;
};
