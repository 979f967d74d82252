#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <variant>

namespace dialog {
Q_NAMESPACE

// The standard file dialog a widget runs, named after QFileDialog's static function for it.
enum class DialogType { getSaveFileName, getOpenFileName, getOpenFileNames, getExistingDirectory };
Q_ENUM_NS(DialogType)

} // namespace dialog

using dialog::DialogType;

// One group of file extensions (without the dot), one line of a file dialog's file types.
// Never changes once made.
class Ext {
public:
    // ValueError "缺少参数*all_ext" for no extension, TypeError "*all_ext必须是字符串" for an element
    // that is not a QString.
    explicit Ext(const QVariantList &all_ext);
    // ValueError for an empty list.
    Ext(std::initializer_list<QString> all_ext);

    qsizetype size() const { return m_group.size(); }
    QStringList::const_iterator begin() const { return m_group.cbegin(); }
    QStringList::const_iterator end() const { return m_group.cend(); }
    // Negative positions count from the end; IndexError outside the group.
    const QString &at(qsizetype index) const;
    const QString &operator[](qsizetype index) const { return at(index); }

    // Ext('gba',) or Ext('a', 'b').
    QString repr() const;

private:
    explicit Ext(const QStringList &group);
    friend class ExtGroup;

    QStringList m_group;
};

Q_DECLARE_METATYPE(Ext)

// An ordered list of Ext groups with the flat list of all their extensions.
// Widgets share one through std::shared_ptr, so changes made by its creator reach them.
class ExtGroup {
public:
    using Group = std::variant<QString, Ext>;

    ExtGroup() = default;
    // Each element a QString (a group of that one extension) or an Ext;
    // TypeError "*group必须为字符串或Ext" for anything else.
    explicit ExtGroup(const QVariantList &groups);
    ExtGroup(std::initializer_list<Group> groups);

    // Adds nothing, silently, when any element is neither a QString nor an Ext.
    void extend(const QVariantList &groups);
    void set_ext(const QVariantList &groups);
    void clear();

    // The live list: a reference bound to it sees every later change.
    const QStringList &all_ext() const { return m_allExt; }

    qsizetype size() const { return m_groups.size(); }
    QList<Ext>::const_iterator begin() const { return m_groups.cbegin(); }
    QList<Ext>::const_iterator end() const { return m_groups.cend(); }
    // Negative positions count from the end; IndexError outside the list.
    const Ext &at(qsizetype index) const;
    const Ext &operator[](qsizetype index) const { return at(index); }

private:
    void append(const Ext &ext);

    QList<Ext> m_groups;
    QStringList m_allExt;
};

// The filter entries a file dialog of `type` shows for `group`; joined with ";;" they are its filter
// text. LookupError carrying the extension when a group's head has no description in FILE_TYPES.
QStringList dialog_filters(const ExtGroup &group, DialogType type);
