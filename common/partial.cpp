/*
 * Binds arguments to a callable held in a QVariant and calls it later with more. Construction
 * rejects a target that cannot be called and folds a nested Partial into the new one; the call
 * checks `func` again, since the field is public and may have changed.
 */
#include "common/partial.h"

#include "common/errors.h"

#include <algorithm>

namespace {

std::shared_ptr<Partial> asPartial(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<Partial>>())
        return value.value<std::shared_ptr<Partial>>();
    return {};
}

// An empty Callable or a null Partial pointer has the right type but still fails here.
bool isCallable(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<Callable>())
        return bool(value.value<Callable>());
    return bool(asPartial(value));
}

// A dict update: a name already there takes the new value in its old place, others are appended.
Kwargs merged(Kwargs base, const Kwargs &update) {
    // Base a=1, b=2 with update b=3, c=4 gives a=1, b=3, c=4.
    for (const auto &entry : update) {
        auto it =
            std::find_if(base.begin(), base.end(), [&](const auto &e) { return e.first == entry.first; });
        if (it != base.end())
            it->second = entry.second;
        else
            base.append(entry);
    }
    return base;
}

} // namespace

Partial::Partial(const QVariant &target, const QVariantList &args, const Kwargs &keywords) {
    if (!isCallable(target))
        throw TypeError(QStringLiteral("the first argument must be callable"));
    if (const auto inner = asPartial(target)) {
        this->func = inner->func;
        // Inner arguments stay in front: binding 2 to a Partial holding 1 gives 1, 2. The inner
        // `attributes` are not carried over.
        this->args = inner->args + args;
        this->keywords = merged(inner->keywords, keywords);
    } else {
        this->func = target;
        this->args = args;
        this->keywords = keywords;
    }
}

std::shared_ptr<Partial> Partial::make(const QVariant &target, const QVariantList &args,
                                       const Kwargs &keywords) {
    return std::make_shared<Partial>(target, args, keywords);
}

QVariant Partial::operator()(const QVariantList &callArgs, const Kwargs &callKeywords) const {
    const Kwargs allKeywords = merged(keywords, callKeywords);
    const QVariantList allArgs = args + callArgs;
    // The constructor unwraps one level, so a Partial is found here only after some `func` was
    // reassigned.
    if (const auto inner = asPartial(func))
        return (*inner)(allArgs, allKeywords);
    if (func.metaType() == QMetaType::fromType<Callable>()) {
        const Callable target = func.value<Callable>();
        if (target)
            return target(allArgs, allKeywords);
    }
    throw TypeError(QStringLiteral("func is not callable"));
}
