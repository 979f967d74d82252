#include "common/data.h"

#include "common/errors.h"

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringDecoder>
#include <QWidget>
#include <charconv>
#include <cmath>

namespace {

// Three decimals, an exact tie to the even digit (std::to_chars rounds the exact binary value, and
// unlike printf it ignores the locale), then trailing zeros dropped down to one.
QString threeDecimals(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}

constexpr double KB = 1024.0;
constexpr double MB = 1048576.0;
constexpr double GB = 1073741824.0;

QString scaled(double size) {
    if (size < MB)
        return threeDecimals(size / KB) + QStringLiteral(" KB");
    if (size < GB)
        return threeDecimals(size / MB) + QStringLiteral(" MB");
    return threeDecimals(size / GB) + QStringLiteral(" GB");
}

bool isText(const QVariant &value) {
    return value.typeId() == QMetaType::QString;
}

} // namespace

QIcon set_icon(const QByteArray &data) {
    return QIcon(QPixmap::fromImage(QImage::fromData(data)));
}

QString get_size(qint64 size) {
    if (size < 1024)
        return QString::number(size) + QStringLiteral(" B");
    // Dividing by a power of two is exact, so the double quotient is the correctly rounded one.
    return scaled(static_cast<double>(size));
}

QString get_size(quint64 size) {
    if (size < 1024)
        return QString::number(size) + QStringLiteral(" B");
    return scaled(static_cast<double>(size));
}

QString get_size(double size) {
    // NaN belongs to no range below and so falls to the last one, as with a chain of comparisons.
    if (size < 1024)
        return threeDecimals(size) + QStringLiteral(" B");
    if (std::isnan(size))
        return QStringLiteral("nan GB");
    return scaled(size);
}

QString get_time() {
    return detail::format_time(QDateTime::currentDateTime());
}

void shadow(QWidget *widget) {
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setBlurRadius(10);
    effect->setOffset(0, 0);
    effect->setColor(QColor(220, 220, 220));
    widget->setGraphicsEffect(effect);
}

bool move_to_middle(QWidget *widget) {
    const QScreen *screen = QApplication::primaryScreen();
    if (!screen)
        return false;
    widget->move(detail::middle_position(screen->size(), QSize(widget->width(), widget->height())));
    return true;
}

QString load_css() {
    // A fresh QDir each time: a QDir caches its listing.
    const QDir dir(CSS_DIR.path());
    if (!dir.exists())
        return {};
    QString css;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        QFile file(path);
        // Raw bytes: QIODevice::Text would drop a lone carriage return instead of turning it into "\n".
        if (!file.open(QIODevice::ReadOnly))
            throw IoError(QStringLiteral("%1: %2").arg(path, file.errorString()));
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw IoError(QStringLiteral("%1: %2").arg(path, file.errorString()));
        file.close();
        bytes.replace("\r\n", "\n").replace('\r', '\n');
        // Keep the byte-order mark; Stateless makes a sequence cut off at the end an error too.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        const QString text = decoder(bytes);
        if (decoder.hasError())
            throw DecodeError(QStringLiteral("%1: not valid UTF-8").arg(path));
        css += text;
    }
    return css;
}

bool check_language(const QVariant &data) {
    const int id = data.typeId();
    if (id == QMetaType::QVariantMap) {
        const QVariantMap map = data.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            if (!check_language(it.value()))
                return false;
        return true;
    }
    if (id == QMetaType::QVariantHash) {
        const QVariantHash hash = data.toHash();
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            if (!check_language(it.value()))
                return false;
        return true;
    }
    if (id == qMetaTypeId<DynMap>()) {
        for (const auto &pair : data.value<DynMap>().pairs)
            if (!isText(pair.first) || !check_language(pair.second))
                return false;
        return true;
    }
    if (id == qMetaTypeId<FixedList>()) {
        for (const QVariant &item : data.value<FixedList>().items)
            if (!check_language(item))
                return false;
        return true;
    }
    return isText(data);
}

int check_permission(const QString &path) {
    int status = 0;
    if (QFileInfo(path).isReadable())
        status |= 1;
    // A second object, so nothing cached by the first is reused.
    if (QFileInfo(path).isWritable())
        status |= 2;
    return status;
}

namespace detail {

QPoint middle_position(const QSize &screen, const QSize &widget) {
    // Floor division: C++ `/` would round a negative difference toward zero.
    const auto floorHalf = [](int difference) {
        return difference >= 0 ? difference / 2 : -((1 - difference) / 2);
    };
    return {floorHalf(screen.width() - widget.width()), floorHalf(screen.height() - widget.height())};
}

QString format_time(const QDateTime &time) {
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace detail
