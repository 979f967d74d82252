#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The built-in icon set: 35 SVG documents compiled in as Qt resources under ":/icons/<name>.svg".
// Nothing is read from disk. The documents are loaded once, on first use, and never change.
namespace svgs {

QByteArray abort();
QByteArray about();
QByteArray add();
QByteArray bat();
QByteArray bottom();
QByteArray clear();
QByteArray clear_msg();
QByteArray close();
QByteArray command();
QByteArray copy();
QByteArray delete_();
QByteArray down();
QByteArray edit();
QByteArray encode();
QByteArray eraser();
QByteArray file();
QByteArray folder();
QByteArray icon();
QByteArray line_clear();
QByteArray media();
QByteArray new_();
QByteArray open();
QByteArray refresh();
QByteArray remove();
QByteArray run();
QByteArray save();
QByteArray save_as();
QByteArray setting();
QByteArray stop();
QByteArray tools();
QByteArray top();
QByteArray trash();
QByteArray up();
QByteArray vs();
QByteArray wait();

// The 35 names in the set's order ("delete" and "new", not the C++ spellings).
QStringList names();
// The document of one name; LookupError for a name outside the set.
QByteArray get(const QString &name);

} // namespace svgs
