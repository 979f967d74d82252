#pragma once

#include "common/partial.h"
#include "common/settings.h"

#include <QByteArray>
#include <QDir>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>
#include <type_traits>

class QDateTime;
class QWidget;

// Shared tables. Inline variables are initialised in the order they are defined here, and before any
// namespace-scope object of a file that includes this header, so reading them is always safe.

// Extension (lower case, no dot) to the description a file dialog shows.
inline const QMap<QString, QString> FILE_TYPES{
    {QStringLiteral("gba"), QStringLiteral("GameBoy Advanced文件")}};

// The directory that was current when the program started, as an absolute path.
inline const QDir WORK_DIR = QDir::current();
// Relative to the current directory; making them touches nothing on disk.
inline const QDir TASK_DIR{QStringLiteral("./tasks")};
inline const QDir LANGUAGE_DIR{QStringLiteral("./language")};
inline const QDir CSS_DIR{QStringLiteral("./css")};

// SETTINGS() (common/settings.h) comes next: it is made on first use, which main does before the
// QApplication exists.

// The 16 header bytes at file offsets 160 to 175 (title, then game code); the index is the game:
// 0 Metroid: Zero Mission, 1 Metroid Fusion (North American releases both).
inline const QList<QByteArray> GAME_VERSIONS{
    QByteArray("ZEROMISSIONEBMXE", 16), QByteArray("METROID4USA\0AMTE", 16), // the NUL is part of the title
};

// An icon from the bytes of one image document, decoded at the size the document declares.
// Undecodable bytes give a null icon.
QIcon set_icon(const QByteArray &data);

// The count as text with its unit: "100 B", "1.062 KB", "1.0 MB". Counts given as floating-point
// numbers keep their fraction in the byte range too ("100.0 B").
QString get_size(qint64 size);
QString get_size(double size);
QString get_size(quint64 size);
template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0> QString get_size(T size) {
    if constexpr (std::is_signed_v<T>)
        return get_size(static_cast<qint64>(size));
    else
        return get_size(static_cast<quint64>(size));
}

// The current local date and time, "yyyy-MM-dd hh:mm:ss".
QString get_time();

// A light-grey drop shadow behind all four edges; replaces any effect the widget had.
void shadow(QWidget *widget);

// Moves the widget to the middle of the primary screen (its whole size). False, and the widget not
// moved, when there is no primary screen.
bool move_to_middle(QWidget *widget);

// The texts of every readable file in CSS_DIR, in case-insensitive name order, joined. Line ends become
// "\n"; a byte-order mark stays. IoError or DecodeError (invalid UTF-8) for the first file that fails,
// and then nothing is returned. No directory gives the empty text.
QString load_css();

// An immutable sequence for language tables; a QVariantList is a mutable list and does not pass.
struct FixedList {
    QVariantList items;
};
// A map whose keys can be of any kind, in its own order (QVariantMap keys are always texts).
struct DynMap {
    QList<QPair<QVariant, QVariant>> pairs;
};

// True when `data` has the shape of a language table: a text, a FixedList of such values, or a map
// (QVariantMap, QVariantHash, DynMap) from texts to such values, to any depth.
bool check_language(const QVariant &data);

// 1 when the path is readable, plus 2 when it is writable; 0 for a path that does not exist.
int check_permission(const QString &path);

namespace detail {
// Where move_to_middle puts a widget of `widget` size on a screen of `screen` size (floor division).
QPoint middle_position(const QSize &screen, const QSize &widget);
// get_time's text for a given moment.
QString format_time(const QDateTime &time);
} // namespace detail

Q_DECLARE_METATYPE(FixedList)
Q_DECLARE_METATYPE(DynMap)
