#include <QtTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Run {
    int status = -1; // -1: crashed, or killed after the time-out
    QString out;
    QString err;
};

// The lines of standard error that speak of the settings file (Qt adds lines of its own).
QStringList settingsLines(const QString &err) {
    QStringList lines;
    for (const QString &line : err.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("setting.ini")))
            lines << line;
    return lines;
}

// What a path is, looked at without opening anything but a regular file: the link (if any), then
// what it leads to.
QString describe(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("nothing");
    QString text;
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        text = QStringLiteral("link to %1, ").arg(QFile::decodeName(QByteArray(target, int(length))));
        if (::stat(name.constData(), &info) != 0)
            return text + QStringLiteral("nothing");
    }
    const char *kind = S_ISREG(info.st_mode)    ? "file"
                       : S_ISDIR(info.st_mode)  ? "folder"
                       : S_ISFIFO(info.st_mode) ? "fifo"
                       : S_ISCHR(info.st_mode)  ? "char device"
                                                : "other";
    text += QStringLiteral("%1 %2,%3 inode %4 mode %5 of %6 bytes, changed %7.%8")
                .arg(QLatin1String(kind))
                .arg(major(info.st_rdev))
                .arg(minor(info.st_rdev))
                .arg(info.st_ino)
                .arg(info.st_mode, 0, 8)
                .arg(info.st_size)
                .arg(info.st_mtim.tv_sec)
                .arg(info.st_mtim.tv_nsec);
    if (S_ISREG(info.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral(", content ") +
                    QString::fromLatin1(
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return text;
}

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Every entry of the folder, each as describe() gives it.
QStringList describeAll(const QString &folder) {
    QStringList all;
    for (const QString &name : entries(folder))
        all << name + QStringLiteral(": ") + describe(QDir(folder).filePath(name));
    return all;
}

// A settings file of `size` bytes that says firstStart=0, padded with a comment.
QByteArray paddedFile(qsizetype size) {
    QByteArray bytes("[Others]\nfirstStart=0\n\n[Recent]\nrecentDir=/padded\n");
    bytes += QByteArray(size - bytes.size() - 1, ';') + '\n';
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Starts the program as a user would, in a folder of its own.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstAndSecondStart();
    void refusedSettingsFile_data();
    void refusedSettingsFile();
    void linkToASettingsFileIsFollowed();
    void pluginsAreShippedBesideTheExecutable();

private:
    static Run run(const QString &folder);
};

Run TestStartup::run(const QString &folder) {
    QProcess probe;
    probe.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(VELMORA_PROBE), {});
    // A start that hangs fails here instead of holding up the whole run.
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        probe.waitForFinished();
        return {-1, QString::fromUtf8(probe.readAllStandardOutput()),
                QString::fromUtf8(probe.readAllStandardError())};
    }
    return {probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1,
            QString::fromUtf8(probe.readAllStandardOutput()),
            QString::fromUtf8(probe.readAllStandardError())};
}

void TestStartup::firstAndSecondStart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const Run first = run(dir.path());
    QCOMPARE(first.status, 0);
    QVERIFY2(first.out.contains(QStringLiteral("box: 首次运行 | 4\n")), qPrintable(first.out));
    QVERIFY(first.out.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
    // The notice comes before the window.
    QVERIFY(first.out.indexOf(QStringLiteral("box: ")) < first.out.indexOf(QStringLiteral("window: ")));
    QVERIFY(first.out.contains(QStringLiteral("plugins: %1\n").arg(QStringLiteral(VELMORA_PLUGINS))));
    QVERIFY(first.out.contains(QStringLiteral("svg: 1\n")));
    QVERIFY(first.out.contains(QStringLiteral("icon: 1\n")));
    QCOMPARE(settingsLines(first.err), QStringList());

    QSettings ini(dir.filePath(QStringLiteral("setting.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Recent/recentDir")).toString(), QDir(dir.path()).absolutePath());
    for (const char *folder : {"tasks", "language", "css"})
        QVERIFY2(!QFileInfo::exists(dir.filePath(QString::fromLatin1(folder))), folder);

    const Run second = run(dir.path());
    QCOMPARE(second.status, 0);
    QVERIFY2(!second.out.contains(QStringLiteral("box: ")), qPrintable(second.out));
    QVERIFY(second.out.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
}

void TestStartup::refusedSettingsFile_data() {
    const QString notRegular =
        QStringLiteral("setting.ini 不是普通文件，未读取也不会写入，本次运行使用默认设置");
    const QString tooLarge = QStringLiteral("setting.ini 大于1 MiB，未读取也不会写入，本次运行使用默认设置");
    const QString serialised =
        QStringLiteral("setting.ini 含有序列化的Qt对象，未读取也不会写入，本次运行使用默认设置");
    const auto lockNotRegular = [](const char *name) {
        return QString::fromLatin1(name) +
               QStringLiteral(" 不是普通文件，setting.ini 未读取也不会写入，本次运行使用默认设置");
    };
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("fifo") << "fifo" << notRegular;
    QTest::newRow("link to a fifo") << "link to fifo" << notRegular;
    QTest::newRow("link to a device node") << "link to device" << notRegular;
    QTest::newRow("file over 1 MiB") << "large" << tooLarge;
    // Read before the application exists, a picture makes Qt abort the program.
    QTest::newRow("picture in firstStart") << "picture in firstStart" << serialised;
    QTest::newRow("picture in recentDir") << "picture in recentDir" << serialised;
    // Qt's lock would wait for good at the first write.
    QTest::newRow("fifo as the lock file") << "fifo lock" << lockNotRegular("setting.ini.lock");
    QTest::newRow("link to nothing as the lock file")
        << "dangling lock" << lockNotRegular("setting.ini.lock");
    QTest::newRow("stale lock file, fifo as the lock of it")
        << "stale lock" << lockNotRegular("setting.ini.lock.rmlock");
}

// What "setting.ini" names is no settings file, one that would crash the start, or its lock would hang
// it: the program starts all the same, on the defaults (so the first-start notice shows every time),
// says why, and leaves everything in the folder exactly as it was.
void TestStartup::refusedSettingsFile() {
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("setting.ini"));
    const QByteArray settingsName = QFile::encodeName(settings);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(settingsName.constData(), 0644), 0);
    if (kind == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0644), 0);
        QCOMPARE(::symlink("pipe", settingsName.constData()), 0);
    }
    if (kind == QLatin1String("link to device")) {
        // The same device as /dev/null, made here, so whatever happens to it harms nothing else.
        const QByteArray node = QFile::encodeName(dir.filePath(QStringLiteral("node")));
        if (::mknod(node.constData(), S_IFCHR | 0644, makedev(1, 3)) != 0)
            QSKIP("this user may not make device nodes");
        QCOMPARE(::symlink(node.constData(), settingsName.constData()), 0);
    }
    if (kind == QLatin1String("large"))
        QVERIFY(writeFile(settings, paddedFile(1024 * 1024 + 1)));
    // A QPixmap as QSettings writes it, then as Qt 5 streamed it (with a null flag).
    if (kind == QLatin1String("picture in firstStart"))
        QVERIFY(writeFile(settings, "[Others]\nfirstStart=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0)\n"));
    if (kind == QLatin1String("picture in recentDir"))
        QVERIFY(writeFile(settings, "[Others]\nfirstStart=0\n\n[Recent]\n"
                                    "recentDir=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0\\0)\n"));
    const QString lock = dir.filePath(QStringLiteral("setting.ini.lock"));
    const QByteArray lockName = QFile::encodeName(lock);
    if (kind.endsWith(QLatin1String(" lock")))
        QVERIFY(writeFile(settings, "[Others]\nfirstStart=0\n\n[Recent]\nrecentDir=/some/where\n"));
    if (kind == QLatin1String("fifo lock"))
        QCOMPARE(::mkfifo(lockName.constData(), 0644), 0);
    if (kind == QLatin1String("dangling lock"))
        QCOMPARE(::symlink("nowhere", lockName.constData()), 0);
    if (kind == QLatin1String("stale lock")) {
        QVERIFY(writeFile(lock, QByteArray()));
        QFile staleLock(lock);
        QVERIFY(staleLock.open(QIODevice::ReadWrite));
        QVERIFY(staleLock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                      QFileDevice::FileModificationTime));
        QCOMPARE(::mkfifo((lockName + ".rmlock").constData(), 0644), 0);
    }
    const QString before = describe(settings);
    const QStringList beforeEntries = entries(dir.path());
    const QStringList beforeAll = describeAll(dir.path());

    for (int start = 1; start <= 2; ++start) {
        const Run started = run(dir.path());
        QVERIFY2(started.status == 0, qPrintable(QStringLiteral("start %1 ended with %2\n%3%4")
                                                     .arg(start)
                                                     .arg(started.status)
                                                     .arg(started.out, started.err)));
        QCOMPARE(describe(settings), before);
        QCOMPARE(entries(dir.path()), beforeEntries);
        QCOMPARE(describeAll(dir.path()), beforeAll);
        QVERIFY2(started.out.contains(QStringLiteral("box: 首次运行 | 4\n")), qPrintable(started.out));
        QVERIFY(started.out.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
        QCOMPARE(settingsLines(started.err), QStringList{line});
    }
}

// A link to a regular file is the settings file: read through it, and written to its target while
// the link stays.
void TestStartup::linkToASettingsFileIsFollowed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("conf")));
    const QString target = dir.filePath(QStringLiteral("conf/real.ini"));
    QVERIFY(writeFile(target, "[Recent]\nrecentDir=/some/where\n"));
    const QString settings = dir.filePath(QStringLiteral("setting.ini"));
    QVERIFY(QFile::link(QStringLiteral("conf/real.ini"), settings));

    const Run first = run(dir.path());
    QCOMPARE(first.status, 0);
    QVERIFY2(first.out.contains(QStringLiteral("box: 首次运行 | 4\n")), qPrintable(first.out));
    QCOMPARE(settingsLines(first.err), QStringList());
    QVERIFY(QFileInfo(settings).isSymLink());
    QCOMPARE(QFileInfo(settings).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QSettings ini(target, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Recent/recentDir")).toString(), QStringLiteral("/some/where"));

    const Run second = run(dir.path());
    QCOMPARE(second.status, 0);
    QVERIFY2(!second.out.contains(QStringLiteral("box: ")), qPrintable(second.out));
}

void TestStartup::pluginsAreShippedBesideTheExecutable() {
    for (const char *plugin :
         {"platforms/libqoffscreen.so", "platforms/libqxcb.so", "imageformats/libqsvg.so"})
        QVERIFY2(QFileInfo::exists(QStringLiteral(VELMORA_PLUGINS "/") + QString::fromLatin1(plugin)),
                 plugin);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "startup_test.moc"
