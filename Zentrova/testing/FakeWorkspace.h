#pragma once
/// A workspace that opens nothing: it records every address opened and every path revealed, in
/// call order, and answers `open` with `openResult` and `reveal` with `revealResult`. GUI thread only.
///
/// Example: EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{QUrl::fromLocalFile(log)});

#include "Zentrova/services/Workspace.h"

#include <QList>
#include <QStringList>

class FakeWorkspace final : public Workspace
{
public:
    bool open(const QUrl &address) override;
    bool reveal(const QString &path) override;

    QList<QUrl> opened;
    QStringList revealed;
    bool openResult = true;
    bool revealResult = true;
};
