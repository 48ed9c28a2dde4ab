/*
 * Cuts the file name from an entry's path; with no slash, lastIndexOf gives -1 and the whole path
 * comes back.
 */
#include "launchd/JobEntry.h"

QString JobEntry::fileName() const
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
