/*
 * Records each request before answering, so refused ones are listed too.
 */
#include "FakeWorkspace.h"

bool FakeWorkspace::open(const QUrl &address)
{
    opened.append(address);
    return openResult;
}

bool FakeWorkspace::reveal(const QString &path)
{
    revealed.append(path);
    return revealResult;
}
