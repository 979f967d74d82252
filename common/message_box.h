#pragma once

#include <QString>

class QWidget;

// Modal message boxes with the single button Ok, also the default. Texts are shown as plain text,
// so a path or a "<...>" is never taken for markup.
namespace message_box {

void warning(QWidget *parent, const QString &title, const QString &text);
void information(QWidget *parent, const QString &title, const QString &text);

} // namespace message_box
