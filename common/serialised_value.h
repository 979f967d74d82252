#pragma once

#include <QByteArray>

// What QSettings would build a Qt object of any type from, when it reads an INI file.
namespace serialised_value {

// Whether a value in `data`, unescaped as QSettings' INI reader does it, is a serialised object
// ("@Variant(...)", "@DateTime(...)"): QSettings would build it at the first read, before the
// application exists, and a picture there aborts the program.
bool in_ini(const QByteArray &data);

} // namespace serialised_value
