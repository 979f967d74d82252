#pragma once

#include <QLineEdit>
#include <optional>

// A line edit for a fixed number of bytes typed as hexadecimal digits (no spin buttons, no value).
class HexSpinBox : public QLineEdit {
    Q_OBJECT
public:
    explicit HexSpinBox(std::optional<int> length = std::nullopt, QWidget *parent = nullptr);
    HexSpinBox(std::optional<int> length, const QString &contents, QWidget *parent = nullptr);

    void set_length(int length);

private:
    void apply_length(std::optional<int> length);
};
