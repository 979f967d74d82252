/*
 * Serves embedded icon documents by name from one table that is filled on the first lookup. The
 * list of names drives the loading: each entry is turned into a resource path and read, and what
 * was read is kept under that entry. The named accessors hold no data; each passes its fixed key
 * to the general lookup, which copies the bytes out or throws. A key therefore has to be spelled
 * the same in the list, in the resource and in its accessor.
 */
#include "common/svgs.h"

#include "common/errors.h"

#include <QFile>
#include <QHash>

namespace svgs {

namespace {

const QHash<QString, QByteArray> &documents() {
    // A function-local static is initialised once, even when several threads make the first call
    // together, and later calls only read it.
    static const QHash<QString, QByteArray> documents = [] {
        QHash<QString, QByteArray> loaded;
        for (const QString &name : names()) {
            QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
            // A resource that does not open is skipped without a message and is not tried again in
            // this run; get() then throws for that name.
            if (file.open(QIODevice::ReadOnly))
                loaded.insert(name, file.readAll());
        }
        return loaded;
    }();
    return documents;
}

} // namespace

// Only names listed here are loaded, so an accessor whose key is missing from the list throws even
// if its resource is compiled in.
QStringList names() {
    return {
        QStringLiteral("abort"),      QStringLiteral("about"),   QStringLiteral("add"),
        QStringLiteral("bat"),        QStringLiteral("bottom"),  QStringLiteral("clear"),
        QStringLiteral("clear_msg"),  QStringLiteral("close"),   QStringLiteral("command"),
        QStringLiteral("copy"),       QStringLiteral("delete"),  QStringLiteral("down"),
        QStringLiteral("edit"),       QStringLiteral("encode"),  QStringLiteral("eraser"),
        QStringLiteral("file"),       QStringLiteral("folder"),  QStringLiteral("icon"),
        QStringLiteral("line_clear"), QStringLiteral("media"),   QStringLiteral("new"),
        QStringLiteral("open"),       QStringLiteral("refresh"), QStringLiteral("remove"),
        QStringLiteral("run"),        QStringLiteral("save"),    QStringLiteral("save_as"),
        QStringLiteral("setting"),    QStringLiteral("stop"),    QStringLiteral("tools"),
        QStringLiteral("top"),        QStringLiteral("trash"),   QStringLiteral("up"),
        QStringLiteral("vs"),         QStringLiteral("wait"),
    };
}

// Matching is exact and case-sensitive: "save_as" finds the bytes of ":/icons/save_as.svg", while
// "Save_as" throws. The returned QByteArray shares its data until modified, so a caller changing
// its copy leaves the table intact.
QByteArray get(const QString &name) {
    const auto &all = documents();
    const auto it = all.constFind(name);
    if (it == all.constEnd())
        throw LookupError(name);
    return *it;
}

// Inside this namespace an unqualified abort() means this accessor, not the C library function.
QByteArray abort() {
    return get(QStringLiteral("abort"));
}
QByteArray about() {
    return get(QStringLiteral("about"));
}
QByteArray add() {
    return get(QStringLiteral("add"));
}
QByteArray bat() {
    return get(QStringLiteral("bat"));
}
QByteArray bottom() {
    return get(QStringLiteral("bottom"));
}
QByteArray clear() {
    return get(QStringLiteral("clear"));
}
QByteArray clear_msg() {
    return get(QStringLiteral("clear_msg"));
}
QByteArray close() {
    return get(QStringLiteral("close"));
}
QByteArray command() {
    return get(QStringLiteral("command"));
}
QByteArray copy() {
    return get(QStringLiteral("copy"));
}
// The underscore is needed because delete is a C++ keyword; the key has none, so get("delete_")
// throws.
QByteArray delete_() {
    return get(QStringLiteral("delete"));
}
QByteArray down() {
    return get(QStringLiteral("down"));
}
QByteArray edit() {
    return get(QStringLiteral("edit"));
}
QByteArray encode() {
    return get(QStringLiteral("encode"));
}
QByteArray eraser() {
    return get(QStringLiteral("eraser"));
}
QByteArray file() {
    return get(QStringLiteral("file"));
}
QByteArray folder() {
    return get(QStringLiteral("folder"));
}
QByteArray icon() {
    return get(QStringLiteral("icon"));
}
QByteArray line_clear() {
    return get(QStringLiteral("line_clear"));
}
QByteArray media() {
    return get(QStringLiteral("media"));
}
// As with delete_(), only the function name carries the underscore; the key is "new".
QByteArray new_() {
    return get(QStringLiteral("new"));
}
QByteArray open() {
    return get(QStringLiteral("open"));
}
QByteArray refresh() {
    return get(QStringLiteral("refresh"));
}
QByteArray remove() {
    return get(QStringLiteral("remove"));
}
QByteArray run() {
    return get(QStringLiteral("run"));
}
QByteArray save() {
    return get(QStringLiteral("save"));
}
QByteArray save_as() {
    return get(QStringLiteral("save_as"));
}
QByteArray setting() {
    return get(QStringLiteral("setting"));
}
QByteArray stop() {
    return get(QStringLiteral("stop"));
}
QByteArray tools() {
    return get(QStringLiteral("tools"));
}
QByteArray top() {
    return get(QStringLiteral("top"));
}
QByteArray trash() {
    return get(QStringLiteral("trash"));
}
QByteArray up() {
    return get(QStringLiteral("up"));
}
QByteArray vs() {
    return get(QStringLiteral("vs"));
}
QByteArray wait() {
    return get(QStringLiteral("wait"));
}

} // namespace svgs
