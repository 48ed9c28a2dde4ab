/*
 * Builds the conditional KeepAlive, sorting its keys so that the same keys given in another order
 * compare equal.
 */
#include "launchd/KeepAlive.h"
#include "text/Text.h"

#include <algorithm>

KeepAlive KeepAlive::conditional(QStringList keys)
{
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return Text::codePointLess(a, b); });
    return {Kind::Conditional, std::move(keys)};
}
