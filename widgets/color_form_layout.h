#pragma once

#include <QGroupBox>

class QFormLayout;

// A group box laid out as a form, with the soft drop shadow. Rows go in through `form`.
class ColorFormLayout : public QGroupBox {
    Q_OBJECT
public:
    explicit ColorFormLayout(QWidget *parent = nullptr);
    explicit ColorFormLayout(const QString &title, QWidget *parent = nullptr);

    QFormLayout *form = nullptr;

private:
    void build();
};
