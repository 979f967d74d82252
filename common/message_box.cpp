/*
 * Runs each box modally from the stack, so a call returns only once the user has closed it; the
 * notices share one helper and drop the answer, while the question turns it into a bool.
 */
#include "common/message_box.h"

#include <QMessageBox>

namespace message_box {

namespace {

void show(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void warning(QWidget *parent, const QString &title, const QString &text) {
    show(QMessageBox::Warning, parent, title, text);
}

void information(QWidget *parent, const QString &title, const QString &text) {
    show(QMessageBox::Information, parent, title, text);
}

bool question(QWidget *parent, const QString &title, const QString &text, Default defaultButton) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // The default decides what Enter presses at first; closing the box still gives No when it is
    // Yes.
    box.setDefaultButton(defaultButton == Default::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

} // namespace message_box
