/*
 * Holds groups of file extensions and turns them into the filter entries of a file dialog. Input
 * in QVariant form is checked for its exact meta type before it is stored. ExtGroup keeps its
 * groups and the flat extension list in step by adding through append() and emptying both in
 * clear(). dialog_filters() reads both lists and takes descriptions from FILE_TYPES.
 */
#include "widgets/ext_group.h"

#include "common/data.h"
#include "common/errors.h"

namespace {

bool is_text(const QVariant &value) {
    return value.metaType() == QMetaType::fromType<QString>();
}

bool is_ext(const QVariant &value) {
    return value.metaType() == QMetaType::fromType<Ext>();
}

bool is_group(const QVariant &value) {
    return is_text(value) || is_ext(value);
}

// With size 3, index -1 maps to 2, while -4 maps to -1 and throws, as does 3. For size 0 every
// index throws.
qsizetype position(qsizetype index, qsizetype size, const char *what) {
    const qsizetype at = index < 0 ? index + size : index;
    if (at < 0 || at >= size)
        throw IndexError(QString::fromLatin1(what) + QStringLiteral(" index out of range"));
    return at;
}

QString quoted(const QString &text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        // Backslash and quote get a backslash in front; control characters become two hex digits,
        // so a newline reads \x0a.
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

} // namespace

Ext::Ext(const QVariantList &all_ext) {
    if (all_ext.isEmpty())
        throw ValueError(QStringLiteral("缺少参数*all_ext"));
    for (const QVariant &ext : all_ext) {
        if (!is_text(ext))
            throw TypeError(QStringLiteral("*all_ext必须是字符串"));
        m_group.append(ext.toString());
    }
}

Ext::Ext(std::initializer_list<QString> all_ext) : m_group(all_ext) {
    if (m_group.isEmpty())
        throw ValueError(QStringLiteral("缺少参数*all_ext"));
}

// Has no empty check, unlike the public constructors; ExtGroup passes it one-element lists.
Ext::Ext(const QStringList &group) : m_group(group) {}

const QString &Ext::at(qsizetype index) const {
    return m_group.at(position(index, m_group.size(), "tuple"));
}

QString Ext::repr() const {
    QStringList parts;
    for (const QString &ext : m_group)
        parts.append(quoted(ext));
    return QStringLiteral("Ext(") + parts.join(QStringLiteral(", ")) +
           (parts.size() == 1 ? QStringLiteral(",)") : QStringLiteral(")"));
}

ExtGroup::ExtGroup(const QVariantList &groups) {
    // Checked here because extend() drops a bad list without a word, and a constructor call must
    // throw instead.
    for (const QVariant &group : groups) {
        if (!is_group(group))
            throw TypeError(QStringLiteral("*group必须为字符串或Ext"));
    }
    extend(groups);
}

ExtGroup::ExtGroup(std::initializer_list<Group> groups) {
    for (const Group &group : groups) {
        if (const QString *text = std::get_if<QString>(&group))
            append(Ext(QStringList{*text}));
        else
            append(std::get<Ext>(group));
    }
}

void ExtGroup::extend(const QVariantList &groups) {
    // The whole list is checked before the first append, so a bad last element can't leave half of
    // it added.
    for (const QVariant &group : groups) {
        if (!is_group(group))
            return;
    }
    for (const QVariant &group : groups)
        append(is_ext(group) ? group.value<Ext>() : Ext(QStringList{group.toString()}));
}

void ExtGroup::set_ext(const QVariantList &groups) {
    // Clearing comes before extend() checks the elements, so a rejected list leaves the group
    // empty, not with its former contents.
    clear();
    extend(groups);
}

void ExtGroup::clear() {
    m_groups.clear();
    m_allExt.clear();
}

const Ext &ExtGroup::at(qsizetype index) const {
    return m_groups.at(position(index, m_groups.size(), "list"));
}

void ExtGroup::append(const Ext &ext) {
    m_groups.append(ext);
    m_allExt.append(ext.m_group);
}

QStringList dialog_filters(const ExtGroup &group, DialogType type) {
    const bool save = type == DialogType::getSaveFileName;
    const QString sep = QStringLiteral(";*.");
    QStringList entries;
    if (group.size() > 1 && !save)
        entries.append(QStringLiteral("所有可支持的拓展名 (*.") + group.all_ext().join(sep) +
                       QLatin1Char(')'));
    for (const Ext &ext : group) {
        // Only the head needs a description; the other extensions of the group are listed under
        // it.
        const QString &head = ext.at(0);
        const auto description = FILE_TYPES.constFind(head);
        if (description == FILE_TYPES.constEnd())
            throw LookupError(head);
        QStringList offered;
        // For saving, a group of png and jpg offers just (*.png); the open kinds offer
        // (*.png;*.jpg).
        if (ext.size() > 1 && save)
            offered.append(head);
        else
            offered = QStringList(ext.begin(), ext.end());
        entries.append(*description + QStringLiteral(" (*.") + offered.join(sep) + QLatin1Char(')'));
    }
    return entries;
}
