#include "common/serialised_value.h"

#include <QString>

namespace serialised_value {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

int digitValue(char c, int base) {
    int value = base;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// QSettings streams a QVariant of any registered type out of these two forms, at the first read
// and before the application exists: a picture there makes Qt abort the program. The other forms
// ("@ByteArray(", "@Rect(", ...) build only plain values, and "@@" starts a plain text.
bool isSerialised(const QString &text) {
    return (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime("))) &&
           text.endsWith(QLatin1Char(')'));
}

// Whether the text after a key's '=' holds a serialised value, unescaped as QSettings' INI reader
// does it: quotes anywhere, backslash escapes (a hexadecimal or octal one may make the '@'),
// unquoted commas between the items of a list, blanks dropped around unquoted text.
bool holdsSerialised(const QByteArray &data, qsizetype i, qsizetype end) {
    static const char escapes[] = "a\ab\bf\fn\nr\rt\tv\v\"\"?\?''\\\\";
    QString item;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype kept = 0; // blanks past this point are dropped from an unquoted item
    const auto skipBlanks = [&] {
        while (i < end && isBlank(data[i]))
            ++i;
        kept = item.size();
    };
    const auto itemIsSerialised = [&] {
        if (!quoted)
            while (item.size() > kept && (item.back() == u' ' || item.back() == u'\t'))
                item.chop(1);
        return isSerialised(item);
    };
    skipBlanks();
    while (i < end) {
        const char c = data[i++];
        if (c == '\\') {
            if (i == end)
                return isSerialised(item);
            const char e = data[i++];
            const char *plain = nullptr;
            for (const char *p = escapes; *p && !plain; p += 2)
                plain = *p == e ? p + 1 : nullptr;
            const int base = e == 'x' ? 16 : digitValue(e, 8) >= 0 ? 8 : 0;
            if (plain) {
                item += QLatin1Char(*plain);
            } else if (base && (base == 8 || (i < end && digitValue(data[i], 16) >= 0))) {
                char32_t code = base == 8 ? char32_t(digitValue(e, 8)) : 0;
                while (i < end && digitValue(data[i], base) >= 0)
                    code = code * char32_t(base) + char32_t(digitValue(data[i++], base));
                // Qt keeps the low 16 bits: "\x10040" is an '@' as well.
                item += QChar(char16_t(code));
                if (i == end)
                    return isSerialised(item);
            } else if (isLineEnd(e) && i < end && isLineEnd(data[i]) && data[i] != e) {
                ++i; // a line carried on; any other escaped character is dropped
            }
            kept = item.size();
        } else if (c == '"') {
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (itemIsSerialised())
                return true;
            item.clear();
            quoted = false;
            skipBlanks();
        } else if (static_cast<unsigned char>(c) < 0x80) {
            // Bytes of other characters are left out: Qt decodes them into something that is
            // neither '@' nor ')', or into nothing, so leaving them out misses no serialised value.
            item += QLatin1Char(c);
        }
    }
    return itemIsSerialised();
}

} // namespace

// Cuts the file into the lines QSettings' INI reader sees (a quote or a backslash carries a line
// on, a ';' ends it or makes it a comment) and looks at the value of each. Section lines are
// looked at too: that can only refuse more.
bool in_ini(const QByteArray &data) {
    const qsizetype size = data.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < size && (isBlank(data[i]) || isLineEnd(data[i])))
            ++i;
    };
    while (i < size) {
        skipSpace();
        qsizetype start = i;
        qsizetype value = -1;
        bool inQuotes = false;
        while (i < size) {
            const char c = data[i++];
            if (c == '=') {
                if (!inQuotes && value < 0)
                    value = i;
            } else if (isLineEnd(c)) {
                if (i == start + 1) {
                    ++start;
                } else if (!inQuotes) {
                    --i;
                    break;
                }
            } else if (c == '\\') {
                if (i < size) {
                    const char e = data[i++];
                    if (i < size && isLineEnd(e) && isLineEnd(data[i]) && data[i] != e)
                        ++i;
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ';') {
                if (i == start + 1) {
                    while (i < size && !isLineEnd(data[i]))
                        ++i;
                    skipSpace();
                    start = i;
                } else if (!inQuotes) {
                    --i;
                    break;
                }
            }
        }
        if (value >= 0 && holdsSerialised(data, value, i))
            return true;
    }
    return false;
}

} // namespace serialised_value
