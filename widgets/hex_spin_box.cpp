#include "widgets/hex_spin_box.h"

HexSpinBox::HexSpinBox(std::optional<int> length, QWidget *parent) : QLineEdit(parent) {
    apply_length(length);
}

HexSpinBox::HexSpinBox(std::optional<int> length, const QString &contents, QWidget *parent)
    : QLineEdit(contents, parent) {
    apply_length(length);
}

void HexSpinBox::apply_length(std::optional<int> length) {
    if (length && *length != 0) {
        set_length(*length);
    } else {
        // No length: a mask as long as the default maximum length, which stays as it is.
        setInputMask(QString(maxLength(), QLatin1Char('H')));
    }
}

void HexSpinBox::set_length(int length) {
    setMaxLength(2 * length);
    setInputMask(QString(qMax(0, 2 * length), QLatin1Char('H')));
}
