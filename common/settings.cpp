#include "common/settings.h"

#include "common/errors.h"
#include "common/file_identity.h"
#include "common/serialised_value.h"
#include "common/write_access.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool isText(const QVariant &value) {
    return value.typeId() == QMetaType::QString;
}

bool isFloat(const QVariant &value) {
    const int id = value.typeId();
    return id == QMetaType::Double || id == QMetaType::Float;
}

// Truth values count as numbers, as 0 and 1.
bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

struct IntegerText {
    bool ok = false;             // the text is a decimal integer
    bool zero = false;           // ... whose value is 0
    std::optional<qint64> value; // ... and this value, when it fits in 64 bits
};

// A decimal integer with blanks around it and an optional sign; nothing else ("0.0", "1e3", "" fail).
IntegerText readIntegerText(const QString &text) {
    IntegerText result;
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    if (i == t.size())
        return result;
    bool zero = true;
    for (qsizetype j = i; j < t.size(); ++j) {
        const char16_t c = t[j].unicode();
        if (c < u'0' || c > u'9')
            return result;
        zero = zero && c == u'0';
    }
    result.ok = true;
    result.zero = zero;
    bool fits = false;
    const qint64 v = t.toLongLong(&fits, 10);
    if (fits)
        result.value = v;
    return result;
}

// A number as a 64-bit integer, floating-point values cut toward zero; nothing when it does not fit
// (NaN and the infinities included), so no out-of-range cast ever happens.
std::optional<qint64> numberToInteger(const QVariant &value) {
    if (isFloat(value)) {
        const double d = std::trunc(value.toDouble());
        // 2^63 is exact as a double; every finite value below it and at least -2^63 fits.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const qulonglong u = value.toULongLong();
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    return value.toLongLong();
}

constexpr char FILE_NAME[] = "setting.ini";
// Far beyond two keys: anything bigger is no settings file of ours.
constexpr off_t MAX_FILE_SIZE = 1024 * 1024;

constexpr char LEFT_ALONE[] = "未读取也不会写入，本次运行使用默认设置";

// What `fd` gives, up to `size` bytes.
QByteArray readAtMost(int fd, qsizetype size) {
    QByteArray data(size, '\0');
    qsizetype length = 0;
    ssize_t got = 0;
    while (length < data.size() && (got = ::read(fd, data.data() + length, data.size() - length)) != 0) {
        if (got > 0)
            length += got;
        else if (errno != EINTR)
            break;
    }
    data.truncate(length);
    return data;
}

// Why the file's content must be left alone: read through a handle that cannot block, so a FIFO
// put in its place since the stat() is seen for what it is.
std::optional<std::string> contentRefusal() {
    const int fd = ::open(FILE_NAME, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt; // unreadable: QSettings reads nothing from it either
    std::optional<std::string> why;
    struct stat info {};
    QByteArray data;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = std::string(FILE_NAME) + " 不是普通文件，" + LEFT_ALONE;
    } else {
        data = readAtMost(fd, MAX_FILE_SIZE + 1);
        if (data.size() > MAX_FILE_SIZE)
            why = std::string(FILE_NAME) + " 大于1 MiB，" + LEFT_ALONE;
        else if (serialised_value::in_ini(data))
            why = std::string(FILE_NAME) + " 含有序列化的Qt对象，" + LEFT_ALONE;
    }
    ::close(fd);
    return why;
}

// Why a settings file, as stat() gives it, is none of ours, or nullptr.
const char *fileRefusal(const struct stat &info) {
    if (!S_ISREG(info.st_mode))
        return "不是普通文件";
    if (info.st_size > MAX_FILE_SIZE)
        return "大于1 MiB";
    return nullptr;
}

// Qt reads a lock's first line whole; the locks it writes hold five short lines.
constexpr off_t MAX_LOCK_SIZE = 4 * 1024;

// Why this process may not remove or replace an entry of `folder` owned by `owner` (nothing for an
// entry yet to be made), or nullptr: the folder must be writable to us, and where it is sticky, the
// entry or the folder ours, or we are root. `gone`, when given, tells a folder that no longer exists.
const char *folderRefusal(const QByteArray &folder, std::optional<uid_t> owner, bool *gone = nullptr) {
    struct stat info {};
    int error = write_access::access_error(AT_FDCWD, folder.constData(), W_OK | X_OK);
    if (error == 0 && ::stat(folder.constData(), &info) != 0)
        error = errno;
    if (gone)
        *gone = error == ENOENT;
    if (error != 0)
        return "不可写入";
    if (owner && write_access::sticky_forbids(info, *owner))
        return "设有粘滞位，而文件与文件夹都不属于本用户";
    return nullptr;
}

QByteArray folderOf(const QString &path) {
    return QFile::encodeName(QFileInfo(path).absolutePath());
}

// Why a lock file found beside the settings file would hold us for good, or nullptr when Qt may
// deal with it as ever. A FIFO or a link that leads nowhere blocks Qt's open; a stale lock Qt cannot
// open for writing or remove makes it try again without end, and a long first line is read whole.
// One that has gone since it was seen (another window gave it back) sets `gone`: nothing is left to
// clear.
const char *lockRefusal(const QString &path, const struct stat &info, bool *gone) {
    *gone = false;
    if (!S_ISREG(info.st_mode))
        return "不是普通文件";
    if (info.st_size > MAX_LOCK_SIZE)
        return "大于4 KiB";
    // Opened for writing as Qt opens a stale lock to remove it, but never blocking, creating,
    // truncating or following a link put in its place.
    if (const int error = write_access::write_open_error(AT_FDCWD, QFile::encodeName(path).constData())) {
        *gone = error == ENOENT;
        return "无法以写入方式打开";
    }
    if (folderRefusal(folderOf(path), info.st_uid, gone))
        return "无法删除";
    return nullptr;
}

// Whether the lock at `path` is the one this process made: QLockFile writes our pid on its first line
// and the host name on its third. Read without following a link or blocking, 4 KiB at most.
bool ourLock(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false; // gone since, or no lock Qt made
    const QList<QByteArray> lines = readAtMost(fd, MAX_LOCK_SIZE).split('\n');
    ::close(fd);
    return lines.size() > 2 && lines[0] == QByteArray::number(QCoreApplication::applicationPid()) &&
           lines[2] == QSysInfo::machineHostName().toUtf8();
}

struct LockProblem {
    QString lock;
    const char *why;
};

// The first of Qt's lock files beside `file` that would hold a write for good. Qt opens an existing
// lock to see whether it is stale, and a stale one through a lock of its own, ".rmlock" added.
std::optional<LockProblem> lockProblem(const QString &file) {
    struct stat info {};
    for (QString lock = file + QStringLiteral(".lock");
         ::lstat(QFile::encodeName(lock).constData(), &info) == 0; lock += QStringLiteral(".rmlock")) {
        bool gone = false;
        const char *why = lockRefusal(lock, info, &gone);
        // Qt looks at the ".rmlock" only while the lock is there.
        if (gone)
            return std::nullopt;
        if (why)
            return LockProblem{lock, why};
    }
    return std::nullopt;
}

// Why the working directory is no place for settings kept on disk, or nullptr: where other users may
// write, one of them can put a link named like the file to the user's own files, or take the lock in
// the instant between our try and Qt's own.
const char *sharedFolderRefusal() {
    struct stat folder {};
    if (::stat(".", &folder) != 0)
        return nullptr;
    if (folder.st_mode & S_ISVTX)
        return "工作文件夹设有粘滞位，由多个用户共用";
    if (folder.st_mode & S_IWOTH)
        return "工作文件夹所有用户均可写入";
    return nullptr;
}

// A file as a line names it: bare in the working directory, as the others are, else in full.
std::string shownName(const QString &path) {
    const QFileInfo info(path);
    return (info.absolutePath() == QDir::currentPath() ? info.fileName() : path).toStdString();
}

constexpr char FOREIGN_LINK[] = " 是其他用户的链接";

struct ForeignLink {
    bool first; // the name itself
    std::string shown;
};

// The first link on the way from `path` to its file that is neither the effective user's nor root's.
// Looked at before anything follows the chain: such a link may lead our write onto a file its owner
// may not even read (in a folder a group shares), or root's write onto a system file.
std::optional<ForeignLink> foreignLink(const QString &path) {
    QByteArray folder, name;
    QList<FileIdentity> links;
    file_identity::end_of_chain(path, &folder, &name, &links);
    const uid_t me = ::geteuid();
    for (qsizetype i = 0; i < links.size(); ++i)
        if (links[i].owner != me && links[i].owner != 0)
            return ForeignLink{i == 0, shownName(QFile::decodeName(links[i].target()))};
    return std::nullopt;
}

// Why the settings file must be left alone, or nothing when it may be used. Each name is looked at
// with stat before anything is opened, and only a regular file is opened: opening a FIFO would wait
// for a writer, and QSettings would replace a device by a file.
std::optional<std::string> refusal() {
    if (const char *why = sharedFolderRefusal())
        return std::string(why) + "，" + FILE_NAME + " " + LEFT_ALONE;
    if (const auto link = foreignLink(QString::fromLatin1(FILE_NAME)))
        return link->shown + FOREIGN_LINK + "，" + (link->first ? "" : std::string(FILE_NAME) + " ") +
               LEFT_ALONE;
    struct stat info {};
    const bool exists = ::stat(FILE_NAME, &info) == 0; // if not (or a dangling link): created as before
    if (const char *why = exists ? fileRefusal(info) : nullptr)
        return std::string(FILE_NAME) + " " + why + "，" + LEFT_ALONE;
    // Every write takes Qt's lock file beside it, without a time-out.
    if (const auto lock = lockProblem(QString::fromLatin1(FILE_NAME)))
        return lock->lock.toStdString() + " " + lock->why + "，" + FILE_NAME + " " + LEFT_ALONE;
    if (exists)
        return contentRefusal();
    return std::nullopt;
}

// QSettings takes its lock without a time-out and with Qt's default stale time; ours is the same lock
// with a bound on the wait.
constexpr int STALE_LOCK_TIME_MS = 30 * 1000;
constexpr int LOCK_WAIT_MS = 1000;

// Qt 6.4's QSaveFile ignores a failed flush and renames an empty file over the old one when the disk
// fills; with this much room, two keys always fit.
constexpr unsigned long long MIN_FREE_SPACE = 64 * 1024;

// Why QSettings could not replace the file at `path` now, or nullptr. It opens the file for reading
// and writing, reads it again, and renames a new file over it in the folder of the link's target.
std::optional<std::string> replacementRefusal(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    const bool exists = ::stat(name.constData(), &info) == 0;
    if (const char *why = exists ? fileRefusal(info) : nullptr)
        return why;
    if (exists && write_access::access_error(AT_FDCWD, name.constData(), W_OK) != 0)
        return "不可写入";
    if (exists && write_access::access_error(AT_FDCWD, name.constData(), R_OK) != 0)
        return "不可读取";
    // QSaveFile replaces the end of the chain of links, in that file's folder.
    QByteArray folder, last;
    file_identity::end_of_chain(path, &folder, &last);
    if (const char *why = folderRefusal(folder, exists ? std::optional<uid_t>(info.st_uid) : std::nullopt))
        return std::string("所在文件夹") + why;
    struct statvfs space {};
    if (::statvfs(folder.constData(), &space) == 0 &&
        static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < MIN_FREE_SPACE)
        return "所在磁盘剩余空间不足64 KiB";
    return std::nullopt;
}

const char WRITE_GIVEN_UP[] = "设置只保存在内存中";

// Why `file` may not be written now, or nothing. The checks of the start are made again (a lock may
// have appeared since); a stale lock Qt cannot clear for reasons no check sees (another process holds
// a file lock on it, a file system without file locks) would hold QSettings' own lock for good, so the
// same lock is tried here for about a second and given back at once.
std::optional<std::string> writeRefusal(const QSettings &file) {
    const QString path = file.fileName();
    const std::string tail = "，本次未写入 " + shownName(path) + "，" + WRITE_GIVEN_UP;
    if (const auto link = foreignLink(path))
        return link->shown + FOREIGN_LINK +
               (link->first ? std::string("，本次未写入，") + WRITE_GIVEN_UP : tail);
    if (const auto lock = lockProblem(path))
        return shownName(lock->lock) + " " + lock->why + tail;
    const QString name = path + QStringLiteral(".lock");
    QLockFile lock(name);
    lock.setStaleLockTime(STALE_LOCK_TIME_MS);
    if (!lock.tryLock(LOCK_WAIT_MS)) {
        // Where no lock can be made (a folder not writable to us), QSettings would write nothing either.
        const char *why = lock.error() == QLockFile::LockFailedError ? "被占用且无法清除" : "无法创建";
        return shownName(name) + " " + why + tail;
    }
    lock.unlock();
    // Where our own lock stays (an append-only folder), QSettings would wait on it for good. Another
    // window's, taken since (often still empty), means that window writes first: Qt waits on it as
    // ever, unless it is one that would hold Qt for good.
    if (ourLock(name))
        return shownName(name) + " 无法删除" + tail;
    if (const auto problem = lockProblem(path))
        return shownName(problem->lock) + " " + problem->why + tail;
    if (const auto why = replacementRefusal(path))
        return shownName(path) + " " + *why + "，本次未写入，" + WRITE_GIVEN_UP;
    return std::nullopt;
}

QVariant defaultOf(const Settings::Table &table, const QString &name) {
    for (const auto &entry : table)
        if (entry.first == name)
            return entry.second;
    return {};
}

} // namespace

Settings::Settings() {
    const KeySection keys = key_section();
    const auto why = refusal();
    if (why) {
        std::cerr << *why << std::endl;
        setValue(QStringLiteral("conf"), QVariant::fromValue<QObject *>(nullptr));
        m_inMemory = true;
    } else {
        setValue(QStringLiteral("conf"),
                 QVariant::fromValue(new QSettings(QString::fromLatin1(FILE_NAME), QSettings::IniFormat)));
    }
    // A refused file is never read: the values start from the same defaults a missing key gives.
    const auto stored = [&](int key, const QVariant &fallback) {
        return why ? fallback : conf()->value(keys.at(key).second, fallback);
    };
    store(QStringLiteral("recentDir"), stored(0, QDir::currentPath()));
    store(QStringLiteral("firstStart"), stored(1, 1));
    write({QStringLiteral("recentDir"), QStringLiteral("firstStart")});
}

Settings::~Settings() = default;

QVariant Settings::value(const QString &name) const {
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        throw AttributeError(QStringLiteral("'Settings' object has no attribute '%1'").arg(name));
    return *it;
}

void Settings::setValue(const QString &name, const QVariant &value) {
    if (store(name, value))
        write({name});
}

bool Settings::store(const QString &name, const QVariant &value) {
    QVariant result;
    if (name == QLatin1String("recentDir")) {
        result = value;
    } else if (name == QLatin1String("parseSpeed")) {
        const QVariant fallback = defaultOf(defaults(), name);
        double f = 0;
        if (isNumber(value)) {
            f = value.toDouble();
        } else if (isText(value)) {
            bool ok = false;
            f = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                f = fallback.toDouble();
        } else {
            throw TypeError(QStringLiteral("parseSpeed must be a number or a text"));
        }
        result = (f >= 0.0 && f <= 1.0) ? f : fallback.toDouble();
    } else if (name == QLatin1String("firstStart")) {
        int flag = defaultOf(defaults(), name).toInt();
        if (isFloat(value)) {
            const double d = value.toDouble();
            if (std::isfinite(d))
                flag = std::trunc(d) == 0.0 ? 0 : 1;
        } else if (isNumber(value)) {
            flag = value.toULongLong() == 0 ? 0 : 1;
        } else if (isText(value)) {
            const IntegerText n = readIntegerText(value.toString());
            if (n.ok)
                flag = n.zero ? 0 : 1;
        }
        result = flag;
    } else if (name == QLatin1String("preloadTimeout") || name == QLatin1String("encodeTimeout")) {
        std::optional<qint64> n;
        if (isNumber(value))
            n = numberToInteger(value);
        else if (isText(value))
            n = readIntegerText(value.toString()).value;
        else
            throw TypeError(QStringLiteral("%1 must be a number or a text").arg(name));
        result = n ? QVariant(qlonglong(*n)) : QVariant(defaultOf(defaults(), name).toLongLong());
    } else if (name == QLatin1String("conf") || name == QLatin1String("language") ||
               name == QLatin1String("cmdLanguage") || name == QLatin1String("fontFamily") ||
               name == QLatin1String("recentSavFile") || name == QLatin1String("encodeCacheDir") ||
               name == QLatin1String("rawHevcExt")) {
        result = value;
    } else {
        std::cout << "key='" << name.toStdString() << "'错误" << std::endl;
        return false;
    }

    if (name == QLatin1String("conf")) {
        QSettings *adopted = qobject_cast<QSettings *>(result.value<QObject *>());
        if (adopted != m_conf.get()) {
            m_conf.reset(adopted);
            m_confFailed = false;
        }
        // Whatever is assigned now is where the file keys go, even after a refused file.
        m_inMemory = false;
    }
    m_values.insert(name, result);
    return true;
}

void Settings::write(const QStringList &names) {
    KeySection keys;
    for (const auto &key : key_section())
        if (names.contains(key.first))
            keys << key;
    if (keys.isEmpty() || m_inMemory)
        return;
    // Stored first, then written, so a `conf` that is no QSettings fails only the write.
    QSettings *file = conf();
    if (!file)
        throw AttributeError(QStringLiteral("conf has no attribute 'setValue'"));
    // A refused write hands QSettings nothing: a change it held would be written later (from the event
    // loop, or when it is deleted) under the lock it takes without a time-out. One whose write failed
    // still holds what it was given, so it is never synced again.
    const auto why = m_confFailed ? std::optional<std::string>(shownName(file->fileName()) +
                                                               " 此前写入出错，本次未写入，" + WRITE_GIVEN_UP)
                                  : writeRefusal(*file);
    if (why) {
        std::cerr << *why << std::endl;
        return;
    }
    // Qt drops a line it cannot parse with a FormatError and writes the rest, and it keeps the first
    // error it meets for good (one in reading the file included). Only an AccessError met now tells of
    // this write; otherwise a new file at the end of the chain does, as Qt's save always puts one there.
    const QSettings::Status before = file->status();
    // The file at the end of the chain, as stat() follows it: all this compare needs.
    const QByteArray name = QFile::encodeName(file->fileName());
    struct stat old {};
    const bool existed = ::stat(name.constData(), &old) == 0;
    for (const auto &key : keys)
        file->setValue(key.second, m_values.value(key.first));
    file->sync();
    // Left posted, the update would make the event loop read the file again, whatever is there then.
    QCoreApplication::removePostedEvents(file, QEvent::UpdateRequest);
    const QSettings::Status after = file->status();
    if (after == QSettings::NoError)
        return;
    if (before != QSettings::NoError || after != QSettings::AccessError) {
        struct stat now {};
        if (::stat(name.constData(), &now) == 0 &&
            (!existed || now.st_dev != old.st_dev || now.st_ino != old.st_ino))
            return;
    }
    m_confFailed = true;
    std::cerr << shownName(file->fileName()) << " 写入出错（AccessError），" << WRITE_GIVEN_UP << std::endl;
}

QString Settings::recentDir() const {
    return value(QStringLiteral("recentDir")).toString();
}

void Settings::setRecentDir(const QString &dir) {
    setValue(QStringLiteral("recentDir"), dir);
}

int Settings::firstStart() const {
    return value(QStringLiteral("firstStart")).toInt();
}

void Settings::setFirstStart(const QVariant &flag) {
    setValue(QStringLiteral("firstStart"), flag);
}

QSettings *Settings::conf() const {
    const auto it = m_values.constFind(QStringLiteral("conf"));
    if (it == m_values.constEnd())
        return nullptr;
    return qobject_cast<QSettings *>(it->value<QObject *>());
}

Settings::Table Settings::defaults() const {
    return {
        {QStringLiteral("firstStart"), 1},       {QStringLiteral("autoLoadSav"), 1},
        {QStringLiteral("loadVideoCmd"), 0},     {QStringLiteral("rememberRecentDir"), 1},
        {QStringLiteral("cacheMethod"), 0},      {QStringLiteral("preload"), 1},
        {QStringLiteral("preloadTimeout"), 500}, {QStringLiteral("encodeTimeout"), 500},
        {QStringLiteral("parseSpeed"), 0.5},     {QStringLiteral("rawHevcExt"), QStringLiteral("h265")},
    };
}

Settings::KeySection Settings::key_section() const {
    return {
        {QStringLiteral("recentDir"), QStringLiteral("Recent/recentDir")},
        {QStringLiteral("firstStart"), QStringLiteral("Others/firstStart")},
    };
}

QMap<QString, QString> &Settings::language_codes() {
    static QMap<QString, QString> codes{
        {QStringLiteral("zh_CN"), QStringLiteral("简体中文")},
        {QStringLiteral("eng"), QStringLiteral("English")},
    };
    return codes;
}

Settings &SETTINGS() {
    static Settings settings;
    return settings;
}
