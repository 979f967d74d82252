#include "fixtures/rom_image.h"
#include "zeromission/rom_file.h"

#include <QtTest>
#include <unistd.h>

using rom_file::WriteResult;

Q_DECLARE_METATYPE(WriteResult)

class TestRomFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void replacesTheWholeFile();
    void keepsPermissions();
    void writesThroughASymlink();
    void recreatesADeletedFile();
    void writesWhileAReadHandleIsOpen();
    void pathsThatAreNoFile_data();
    void pathsThatAreNoFile();
    void refusals_data();
    void refusals();
    void linkChainThroughAReadOnlyFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    const QByteArray m_old = QByteArray(4096, 'o');
    const QByteArray m_new = QByteArray(4096, 'n');
};

void TestRomFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("rom.gba"));
    QVERIFY(fixtures::writeFile(m_path, m_old));
}

void TestRomFile::replacesTheWholeFile() {
    QCOMPARE(rom_file::check_writable(m_path), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_old);
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("rom.gba")});
}

void TestRomFile::keepsPermissions() {
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(m_path, permissions));
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    QCOMPARE(QFile::permissions(m_path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
}

void TestRomFile::writesThroughASymlink() {
    const QString link = m_dir->filePath(QStringLiteral("link.gba"));
    QVERIFY(QFile::link(m_path, link));
    QCOMPARE(rom_file::check_writable(link), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(link, m_new), WriteResult::Written);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fixtures::readFile(m_path), m_new);
}

void TestRomFile::recreatesADeletedFile() {
    QVERIFY(QFile::remove(m_path));
    QCOMPARE(rom_file::check_writable(m_path), WriteResult::Written);
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
}

void TestRomFile::writesWhileAReadHandleIsOpen() {
    QFile held(m_path);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(rom_file::check_writable(m_path), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
}

void TestRomFile::pathsThatAreNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<WriteResult>("result");
    QTest::newRow("folder gone") << "gone/rom.gba" << WriteResult::FolderGone;
    QTest::newRow("a directory") << "dir" << WriteResult::Changed;
}

void TestRomFile::pathsThatAreNoFile() {
    QFETCH(QString, name);
    QFETCH(WriteResult, result);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dir")));
    const QString path = m_dir->filePath(name);
    QCOMPARE(rom_file::check_writable(path), result);
    QCOMPARE(rom_file::write_whole(path, m_new), result);
    QVERIFY(!QFileInfo(path).isFile());
}

void TestRomFile::refusals_data() {
    QTest::addColumn<bool>("fileReadOnly");
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("read-only file") << true << false;
    QTest::newRow("read-only folder") << false << true;
}

// The file system only refuses an unprivileged user: CTest runs this again as one when run as root.
void TestRomFile::refusals() {
    if (geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    QFETCH(bool, fileReadOnly);
    QFETCH(bool, folderReadOnly);
    if (fileReadOnly)
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner));
    if (folderReadOnly)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QCOMPARE(rom_file::check_writable(m_path), WriteResult::Refused);
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Refused);
    QCOMPARE(fixtures::readFile(m_path), m_old);
    QFile::setPermissions(m_dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Only the folder of the last file in a chain of links holds the temporary file.
void TestRomFile::linkChainThroughAReadOnlyFolder() {
    if (geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    const QString locked = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    const QString middle = locked + QStringLiteral("/middle.gba");
    const QString link = m_dir->filePath(QStringLiteral("link.gba"));
    QVERIFY(QFile::link(m_path, middle));
    QVERIFY(QFile::link(middle, link));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QCOMPARE(rom_file::check_writable(link), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(link, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
    QVERIFY(QFileInfo(middle).isSymLink());
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QTEST_GUILESS_MAIN(TestRomFile)
#include "tst_rom_file.moc"
