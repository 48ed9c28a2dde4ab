#pragma once
/// Panels that show nothing and never block: each call is recorded and answered from the script
/// (`saveAnswer`, `openAnswer`; a cancel by default). Like the real save panel, it adds the
/// request's default suffix to an answer whose file name has no dot. GUI thread only.
///
/// Example:
///     fakes.panels->saveAnswer = fakes.home() + u"/Desktop/Backup"_s;
///     model.exportTask(row);
///     EXPECT_EQ(fakes.panels->saves.first().proposedName, u"Backup.pellimore"_s);

#include "Zentrova/services/Panels.h"

#include <QList>
#include <QPair>

class FakePanels final : public Panels
{
public:
    std::optional<QString> save(const SavePanelRequest &request) override;
    QStringList open(const OpenPanelRequest &request) override;
    void alert(const QString &title, const QString &text) override;

    std::optional<QString> saveAnswer;  ///< the path "chosen" (before the default suffix); none cancels
    QStringList openAnswer;             ///< the paths "chosen"; empty cancels

    QList<SavePanelRequest> saves;
    QList<OpenPanelRequest> opens;
    QList<QPair<QString, QString>> alerts;  ///< title and text of each alert
};
