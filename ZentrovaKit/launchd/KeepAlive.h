#pragma once
/// A launchd job's "KeepAlive": always, no, or conditional with the sorted names of the keys of
/// its KeepAlive dictionary (the conditions themselves are not kept).
///
/// Example: KeepAlive::conditional({u"SuccessfulExit"_s}).kind == KeepAlive::Kind::Conditional.

#include <QStringList>

struct KeepAlive
{
    enum class Kind { Conditional, No, Always };

    Kind kind = Kind::No;
    /// Only for Conditional: the dictionary's keys, ascending by code point. May be empty, which is
    /// still different from No.
    QStringList keys;

    static KeepAlive always() { return {Kind::Always, {}}; }
    static KeepAlive no() { return {Kind::No, {}}; }
    /// Sorts `keys` ascending by code point.
    static KeepAlive conditional(QStringList keys);

    bool operator==(const KeepAlive &) const = default;
};
