#include <QtTest>

// Starts the program twice in an empty folder, as a new user would.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstAndSecondStart();
    void pluginsAreShippedBesideTheExecutable();

private:
    static QString run(const QString &folder, int *status);
};

QString TestStartup::run(const QString &folder, int *status) {
    QProcess probe;
    probe.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(VELMORA_PROBE), {});
    if (!probe.waitForFinished(60000))
        probe.kill();
    *status = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    return QString::fromUtf8(probe.readAllStandardOutput());
}

void TestStartup::firstAndSecondStart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int status = -1;

    const QString first = run(dir.path(), &status);
    QCOMPARE(status, 0);
    QVERIFY2(first.contains(QStringLiteral("box: 首次运行 | 4\n")), qPrintable(first));
    QVERIFY(first.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
    // The notice comes before the window.
    QVERIFY(first.indexOf(QStringLiteral("box: ")) < first.indexOf(QStringLiteral("window: ")));
    QVERIFY(first.contains(QStringLiteral("plugins: %1\n").arg(QStringLiteral(VELMORA_PLUGINS))));
    QVERIFY(first.contains(QStringLiteral("svg: 1\n")));
    QVERIFY(first.contains(QStringLiteral("icon: 1\n")));

    QSettings ini(dir.filePath(QStringLiteral("setting.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Recent/recentDir")).toString(), QDir(dir.path()).absolutePath());
    for (const char *folder : {"tasks", "language", "css"})
        QVERIFY2(!QFileInfo::exists(dir.filePath(QString::fromLatin1(folder))), folder);

    const QString second = run(dir.path(), &status);
    QCOMPARE(status, 0);
    QVERIFY2(!second.contains(QStringLiteral("box: ")), qPrintable(second));
    QVERIFY(second.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
}

void TestStartup::pluginsAreShippedBesideTheExecutable() {
    for (const char *plugin :
         {"platforms/libqoffscreen.so", "platforms/libqxcb.so", "imageformats/libqsvg.so"})
        QVERIFY2(QFileInfo::exists(QStringLiteral(VELMORA_PLUGINS "/") + QString::fromLatin1(plugin)),
                 plugin);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "startup_test.moc"
