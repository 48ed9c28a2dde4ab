/*
 * Fills in each kind of rejection, leaving the fields it does not use at zero or empty so that
 * equal errors compare equal.
 */
#include "MoreAppsError.h"

MoreAppsError MoreAppsError::schema(qint64 found)
{
    return {Kind::Schema, found, {}};
}

MoreAppsError MoreAppsError::count(qint64 found)
{
    return {Kind::Count, found, {}};
}

MoreAppsError MoreAppsError::invalid(const QString &message)
{
    return {Kind::Invalid, 0, message};
}

MoreAppsError MoreAppsError::tooLarge()
{
    return {Kind::TooLarge, 0, {}};
}

MoreAppsError MoreAppsError::notJSON()
{
    return {Kind::NotJSON, 0, {}};
}
