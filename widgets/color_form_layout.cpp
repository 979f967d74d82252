/*
 * Both constructors finish in build(), which installs the QFormLayout on the box, so `form` is
 * ready before callers add rows.
 */
#include "widgets/color_form_layout.h"

#include "common/data.h"

#include <QFormLayout>

ColorFormLayout::ColorFormLayout(QWidget *parent) : QGroupBox(parent) {
    build();
}

ColorFormLayout::ColorFormLayout(const QString &title, QWidget *parent) : QGroupBox(title, parent) {
    build();
}

void ColorFormLayout::build() {
    form = new QFormLayout(this);
    setContentsMargins(0, 0, 0, 0);
    form->setSpacing(5);
    shadow(this);
}
