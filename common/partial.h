#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>
#include <functional>
#include <memory>

// Named arguments in insertion order; assigning an existing name keeps its place.
using Kwargs = QList<QPair<QString, QVariant>>;
// A target: positional and named arguments in, one value out.
using Callable = std::function<QVariant(const QVariantList &, const Kwargs &)>;

class Partial;
Q_DECLARE_METATYPE(Callable)
Q_DECLARE_METATYPE(std::shared_ptr<Partial>)

// A callable bound to leading positional arguments and to named arguments.
class Partial {
public:
    // `target` holds a Callable or a std::shared_ptr<Partial>; anything else is a TypeError
    // "the first argument must be callable". A Partial target is flattened into this one.
    explicit Partial(const QVariant &target, const QVariantList &args = {}, const Kwargs &keywords = {});
    static std::shared_ptr<Partial> make(const QVariant &target, const QVariantList &args = {},
                                         const Kwargs &keywords = {});

    // Calls `func` with `args` then `callArgs`, and with `keywords` updated by `callKeywords`.
    QVariant operator()(const QVariantList &callArgs = {}, const Kwargs &callKeywords = {}) const;

    QVariant func;
    QVariantList args;
    Kwargs keywords;
    // Further attributes a user sets by name.
    QVariantHash attributes;
};
