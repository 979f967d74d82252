/*
 * Tests Partial, which ties leading arguments and keywords to a callable and adds those of the
 * call each time it is invoked. Most tests bind the target of a Recorder, call the Partial and
 * then read from the log what arrived. The log is shared between a Recorder and its target, so it
 * stays readable after the target has been wrapped in a QVariant and handed over. Other tests look
 * at creation: which targets are refused and how a Partial made from a Partial is merged into one.
 */
#include "common/errors.h"
#include "common/partial.h"

#include <QtTest>

namespace {

// One logged call, with the arguments as the target received them after bound and call values were
// merged.
struct Call {
    QVariantList args;
    Kwargs keywords;
};

// A target that records its calls and answers with the number of calls so far.
struct Recorder {
    // Held by shared pointer so that the Recorder and every target made from it write to the same
    // list.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();
    QVariant target() const {
        // The lambda takes a copy of the pointer and not this, so a target stays valid even if its
        // Recorder is gone.
        auto log = calls;
        return QVariant::fromValue(Callable([log](const QVariantList &args, const Kwargs &keywords) {
            // The entry is added before the size is read, so the first call answers 1.
            log->append({args, keywords});
            return QVariant(log->size());
        }));
    }
};

// Passing the pairs through a function call keeps their commas inside parentheses, so the test
// macros don't split them into separate arguments.
Kwargs kw(std::initializer_list<QPair<QString, QVariant>> pairs) {
    return Kwargs(pairs);
}

} // namespace

class TestPartial : public QObject {
    Q_OBJECT
private slots:
    void call_data();
    void call();
    void boundKeywordsAreNotChanged();
    void flattening();
    void flatteningAPartialOfAPartial();
    void notCallable_data();
    void notCallable();
    void keywordNamedFunc();
    void fieldsAreReadAtEveryCall();
    void failureOfTheTargetReachesTheCaller();
    void resultIsTheTargets();
    void attributesAndWeakReferences();
};

void TestPartial::call_data() {
    QTest::addColumn<QVariantList>("boundArgs");
    QTest::addColumn<Kwargs>("boundKeywords");
    QTest::addColumn<QVariantList>("callArgs");
    QTest::addColumn<Kwargs>("callKeywords");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<Kwargs>("keywords");

    QTest::newRow("nothing bound") << QVariantList{} << Kwargs{} << QVariantList{1, 2} << kw({{"x", 3}})
                                   << QVariantList{1, 2} << kw({{"x", 3}});
    // Positional arguments add up, the bound ones first, whereas a keyword given at the call
    // replaces the bound value of the same name.
    QTest::newRow("call overrides a bound name") << QVariantList{1} << kw({{"a", 1}}) << QVariantList{2}
                                                 << kw({{"a", 5}}) << QVariantList{1, 2} << kw({{"a", 5}});
    QTest::newRow("no call arguments") << QVariantList{1} << kw({{"a", 1}}) << QVariantList{} << Kwargs{}
                                       << QVariantList{1} << kw({{"a", 1}});
    // Insertion order, not name order: an overridden name keeps its place, new names follow.
    QTest::newRow("keyword order") << QVariantList{} << kw({{"z", 1}, {"b", 2}, {"m", 3}}) << QVariantList{}
                                   << kw({{"c", 4}, {"b", 5}, {"a", 6}}) << QVariantList{}
                                   << kw({{"z", 1}, {"b", 5}, {"m", 3}, {"c", 4}, {"a", 6}});
    // An invalid QVariant still counts as an argument, and a list given as an argument is passed
    // on as one value and not spread out.
    QTest::newRow("mixed values") << QVariantList{QStringLiteral("s"), QVariant()} << Kwargs{}
                                  << QVariantList{QVariantList{1}} << Kwargs{}
                                  << QVariantList{QStringLiteral("s"), QVariant(), QVariantList{1}}
                                  << Kwargs{};
}

void TestPartial::call() {
    QFETCH(QVariantList, boundArgs);
    QFETCH(Kwargs, boundKeywords);
    QFETCH(QVariantList, callArgs);
    QFETCH(Kwargs, callKeywords);
    QFETCH(QVariantList, args);
    QFETCH(Kwargs, keywords);
    Recorder f;
    const auto p = Partial::make(f.target(), boundArgs, boundKeywords);
    (*p)(callArgs, callKeywords);
    // The target must run exactly once for each call of the Partial.
    QCOMPARE(f.calls->size(), 1);
    QCOMPARE(f.calls->at(0).args, args);
    QCOMPARE(f.calls->at(0).keywords, keywords);
}

void TestPartial::boundKeywordsAreNotChanged() {
    Recorder f;
    Partial p(f.target(), {1}, kw({{"a", 1}}));
    // This call overrides a and adds b. The bare call after it must see the bound values again, so
    // the merge may not write into the stored fields.
    p({2}, kw({{"a", 5}, {"b", 6}}));
    p();
    QCOMPARE(f.calls->at(1).args, QVariantList{1});
    QCOMPARE(f.calls->at(1).keywords, kw({{"a", 1}}));
    QCOMPARE(p.args, QVariantList{1});
    QCOMPARE(p.keywords, kw({{"a", 1}}));
}

void TestPartial::flattening() {
    Recorder f;
    const QVariant target = f.target();
    const auto inner = Partial::make(target, {1}, kw({{"a", 1}}));
    // Creation merges at once: the arguments 1 and 2 are joined, a goes from 1 to 9, and b is
    // added.
    const auto outer = Partial::make(QVariant::fromValue(inner), {2}, kw({{"a", 9}, {"b", 2}}));

    // The outer one calls the target itself, not the inner Partial.
    QCOMPARE(outer->func.metaType(), QMetaType::fromType<Callable>());
    QCOMPARE(outer->args, (QVariantList{1, 2}));
    QCOMPARE(outer->keywords, kw({{"a", 9}, {"b", 2}}));
    QCOMPARE(inner->args, QVariantList{1});
    QCOMPARE(inner->keywords, kw({{"a", 1}}));

    // Changing the inner one afterwards does not reach the outer one.
    inner->args = {42};
    // The replacement writes no log entry, so the single entry found below proves that outer kept
    // its own copy of the target.
    inner->func =
        QVariant::fromValue(Callable([](const QVariantList &, const Kwargs &) { return QVariant(-1); }));
    (*outer)({3});
    QCOMPARE(f.calls->size(), 1);
    // 1 comes from inner, 2 from outer and 3 from the call.
    QCOMPARE(f.calls->at(0).args, (QVariantList{1, 2, 3}));
    QCOMPARE(f.calls->at(0).keywords, kw({{"a", 9}, {"b", 2}}));
}

void TestPartial::flatteningAPartialOfAPartial() {
    Recorder f;
    const auto p1 = Partial::make(f.target(), {1}, kw({{"k", 1}}));
    const auto p2 = Partial::make(QVariant::fromValue(p1), {2}, kw({{"j", 2}}));
    const auto p3 = Partial::make(QVariant::fromValue(p2), {3}, kw({{"k", 3}}));
    QCOMPARE(p3->func.metaType(), QMetaType::fromType<Callable>());
    QCOMPARE(p3->args, (QVariantList{1, 2, 3}));
    // k keeps its first place although p3 gave it a new value, and j from p2 follows.
    QCOMPARE(p3->keywords, kw({{"k", 3}, {"j", 2}}));
}

void TestPartial::notCallable_data() {
    QTest::addColumn<QVariant>("target");
    QTest::newRow("number") << QVariant(5);
    QTest::newRow("text") << QVariant(QStringLiteral("abc"));
    QTest::newRow("no value") << QVariant();
    QTest::newRow("list") << QVariant(QVariantList{});
    // This row and the next have an accepted type but hold nothing to call, so checking the type
    // alone is not enough.
    QTest::newRow("empty function") << QVariant::fromValue(Callable());
    QTest::newRow("null partial") << QVariant::fromValue(std::shared_ptr<Partial>());
}

void TestPartial::notCallable() {
    QFETCH(QVariant, target);
    try {
        // The refusal has to come from make itself, before any call. QFAIL is reached only if
        // nothing was thrown.
        Partial::make(target, {1});
        QFAIL("no error");
    } catch (const TypeError &e) {
        QCOMPARE(e.message(), QStringLiteral("the first argument must be callable"));
    }
}

void TestPartial::keywordNamedFunc() {
    Recorder f;
    // The keyword shares its name with the func field of Partial and must still travel to the
    // target as an ordinary keyword.
    const auto p = Partial::make(f.target(), {}, kw({{"func", 7}}));
    (*p)();
    (*p)({1});
    QCOMPARE(f.calls->size(), 2);
    QCOMPARE(f.calls->at(0).keywords, kw({{"func", 7}}));
    QCOMPARE(f.calls->at(1).keywords, kw({{"func", 7}}));
    QCOMPARE(f.calls->at(1).args, QVariantList{1});
}

void TestPartial::fieldsAreReadAtEveryCall() {
    Recorder f, g;
    const auto p = Partial::make(f.target(), {1}, kw({{"a", 1}}));
    // The fields are public and may be changed after creation; nothing taken from them at creation
    // may be reused in place of the new values.
    p->args = {9};
    p->keywords = kw({{"b", 2}});
    (*p)();
    QCOMPARE(f.calls->at(0).args, QVariantList{9});
    QCOMPARE(f.calls->at(0).keywords, kw({{"b", 2}}));

    p->func = g.target();
    (*p)();
    // The count for f stays at 1, so the second call went to g alone.
    QCOMPARE(f.calls->size(), 1);
    QCOMPARE(g.calls->size(), 1);

    // A Partial assigned as func later is called through.
    p->func = QVariant::fromValue(Partial::make(f.target(), {0}));
    (*p)({1});
    QCOMPARE(f.calls->size(), 2);
    // 0 is bound in the Partial now stored as func, 9 comes from p->args, and 1 from the call.
    // Assigning to func merges nothing; the values are joined while the call passes through both.
    QCOMPARE(f.calls->at(1).args, (QVariantList{0, 9, 1}));

    // An assignment to func is not checked, so a bad value shows up only at the next call.
    p->func = 5;
    QVERIFY_THROWS_EXCEPTION(TypeError, (*p)());
}

void TestPartial::failureOfTheTargetReachesTheCaller() {
    const auto p =
        Partial::make(QVariant::fromValue(Callable(
                          [](const QVariantList &, const Kwargs &) -> QVariant { throw ValueError("bad"); })),
                      {1}, kw({{"a", 1}}));
    try {
        (*p)({2}, kw({{"a", 3}}));
        QFAIL("no error");
    } catch (const ValueError &e) {
        QCOMPARE(e.message(), QStringLiteral("bad"));
    }
    // The failed call had its own value for a, yet the bound fields are as before.
    QCOMPARE(p->args, QVariantList{1});
    QCOMPARE(p->keywords, kw({{"a", 1}}));
}

void TestPartial::resultIsTheTargets() {
    const auto sum = QVariant::fromValue(Callable([](const QVariantList &args, const Kwargs &keywords) {
        int total = 0;
        for (const QVariant &v : args)
            total += v.toInt();
        for (const auto &k : keywords)
            total += k.second.toInt();
        return QVariant(total);
    }));
    const auto p = Partial::make(sum, {1, 2}, kw({{"x", 10}}));
    // 1 + 2 + 3 from the arguments plus 10 + 100 from the keywords gives 116.
    QCOMPARE((*p)({3}, kw({{"y", 100}})), QVariant(116));
    const auto q = Partial::make(QVariant::fromValue(p), {1000});
    // 1 + 2 from p, 1000 from q and the keyword value 10 give 1013.
    QCOMPARE((*q)(), QVariant(1013));
}

void TestPartial::attributesAndWeakReferences() {
    Recorder f;
    auto p = Partial::make(f.target());
    p->attributes.insert(QStringLiteral("__doc__"), QStringLiteral("bound"));
    QCOMPARE(p->attributes.value(QStringLiteral("__doc__")), QVariant(QStringLiteral("bound")));
    // p is the only strong owner, so resetting it must destroy the object. This would fail if a
    // Partial held a strong reference to itself.
    std::weak_ptr<Partial> weak = p;
    QVERIFY(!weak.expired());
    p.reset();
    QVERIFY(weak.expired());
}

QTEST_MAIN(TestPartial)
#include "tst_partial.moc"
