#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

// The program's persistent settings: named values held in memory, of which `recentDir` and `firstStart`
// are written to "setting.ini" (INI format, working directory) at once on every assignment. A write
// that Qt could not finish, or that would wait on Qt's lock for good, is given up before QSettings is
// handed anything: one line on standard error says why, the file is left alone, and the value lives
// in memory for this run only.
class Settings {
public:
    // Name to value, in a fixed order (a QMap would sort the names).
    using Table = QList<QPair<QString, QVariant>>;
    // Setting name to its "Group/key" name in the file.
    using KeySection = QList<QPair<QString, QString>>;

    // Reads "setting.ini" in the current directory and writes both keys back, as every write is made.
    // When the current directory is one other users may write (world-writable or sticky), when a link on
    // the way from the name to the file is another user's (neither ours nor root's), when the name
    // is taken by something that is not a regular file, by a file over 1 MiB or by one in which a value
    // is a serialised Qt object, or when Qt's lock file beside it ("setting.ini.lock", or the ".rmlock"
    // of it) would stop the start (not a regular file, over 4 KiB, or one this process cannot open for
    // writing or remove), the file is left untouched: one line on standard error says why, and the
    // defaults are kept in memory only (`conf` is no QSettings then, and assignments reach no file
    // until another `conf` is assigned).
    Settings();
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    // The value last stored under `name`; AttributeError when nothing was ever stored there.
    QVariant value(const QString &name) const;
    // The one setter: converts by the name's rule, stores, and writes the two file keys through `conf`.
    // A write is made only when no link on the way to the file is another user's, the checks of the
    // start still pass for the lock, Qt's lock is to be had within about a second and leaves nothing
    // of ours behind (another window's, taken since, is that window's turn), and the file (as reached
    // through links) is a regular file this process may read and write, in a folder where it may be
    // replaced, with at least 64 KiB free; otherwise, or when QSettings could not write (a line it
    // cannot parse is no failed write), one line on standard error.
    // TypeError for a value that is neither number nor text given to parseSpeed or a timeout;
    // an unknown name only prints key='name'错误 on standard output.
    // A QSettings* stored under "conf" is owned from then on; the one it replaces is deleted.
    void setValue(const QString &name, const QVariant &value);

    QString recentDir() const;
    void setRecentDir(const QString &dir);
    int firstStart() const;
    void setFirstStart(const QVariant &flag);
    // The QSettings the file keys are written through (nullptr when `conf` holds something else,
    // as it does while a refused settings file keeps the values in memory).
    QSettings *conf() const;

    // Fresh copies on every call.
    Table defaults() const;
    KeySection key_section() const;
    // One map for the whole program: every call gives the same object.
    static QMap<QString, QString> &language_codes();

private:
    // Converts and stores; false for a name the setter does not know.
    bool store(const QString &name, const QVariant &value);
    // Writes those of `names` that are file keys, their stored values, through `conf` and at once.
    void write(const QStringList &names);

    QHash<QString, QVariant> m_values;
    std::unique_ptr<QSettings> m_conf;
    // The settings file was refused at construction: the file keys live in memory only.
    bool m_inMemory = false;
    // A write through `conf` failed: it still holds what it could not write, and is never synced again.
    bool m_confFailed = false;
};

// The program's one settings object, made on first use over "setting.ini" in the directory that is
// current at that moment; main touches it before the QApplication exists.
Settings &SETTINGS();
