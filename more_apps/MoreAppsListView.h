#pragma once
/// The More Mac Apps list: one grouped section with a row per listed application (a row whose
/// address cannot be formed is left out), the see-all row for the direct edition, and a caption
/// under the section saying where the links open. It shows what its model has at once and asks
/// the model to refresh each time it is shown. It shows no error, progress or empty-state text.
/// Texts come from the package's "en" and "es" tables in the list's language; feed texts are
/// shown as plain text.
///
/// Children: the rows "moreAppsRow:<id>" (MoreAppsLinkButton), "seeAllMacApps" and the caption
/// "moreAppsListFooter".
///
/// Example:
///     SystemMoreAppsWorkspace workspace;
///     auto *view = new MoreAppsListView(config, workspace);  // the workspace outlives the view
///     window->setWindowTitle(MoreAppsListView::title());

#include "MoreAppsConfig.h"
#include "MoreAppsList.h"
#include "menu_baseline/Localization.h"

#include <QString>
#include <QWidget>

class MoreAppsWorkspace;
class QVBoxLayout;

class MoreAppsListView final : public QWidget
{
    Q_OBJECT

public:
    /// The view over its own model: MoreAppsList(config, the standard loader for the
    /// configuration's hosts and bundle identifier, useMemo true), in the process's language.
    MoreAppsListView(const MoreAppsConfig &config, MoreAppsWorkspace &workspace, QWidget *parent = nullptr);

    /// The view over a model the caller built; the view takes it over.
    MoreAppsListView(MoreAppsList *list, MoreAppsWorkspace &workspace, const QString &language,
                     QWidget *parent = nullptr);

    MoreAppsList &list() const { return *m_list; }
    QString language() const { return m_language; }

    /// "More Mac Apps", the title a host gives the list's window.
    static QString title(const QString &language = Localization::packageLanguage());
    /// "More Mac Apps…", for a host's menu item.
    static QString menuTitle(const QString &language = Localization::packageLanguage());
    /// "<name> is made by <maker>, who also make other small Mac apps."
    static QString byline(const QString &name, const QString &makerName,
                          const QString &language = Localization::packageLanguage());

    /// The spoken label of an entry's row: where its link opens, with the name as shown.
    static QString rowLabel(const MoreAppsEntry &entry, const MoreAppsHosts &hosts, const QString &language);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildRows();

    MoreAppsList *m_list;
    MoreAppsWorkspace &m_workspace;
    QString m_language;
    QVBoxLayout *m_rows = nullptr;
};
