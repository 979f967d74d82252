#pragma once

#include <QString>

class QWidget;

// Modal message boxes: notices with the single button Ok, also the default, and Yes/No questions.
// Texts are shown as plain text, so a path or a "<...>" is never taken for markup.
namespace message_box {

void warning(QWidget *parent, const QString &title, const QString &text);
void information(QWidget *parent, const QString &title, const QString &text);

// A question with the buttons Yes and No; true when answered Yes (closing the box answers No).
enum class Default { Yes, No };
bool question(QWidget *parent, const QString &title, const QString &text, Default defaultButton);

} // namespace message_box
