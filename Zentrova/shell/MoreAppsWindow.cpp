#include "Zentrova/shell/MoreAppsWindow.h"

#include "menu_baseline/Localization.h"
#include "menu_baseline/Titles.h"
#include "more_apps/MoreAppsListView.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/shell/MoreAppsView.h"
#include "Zentrova/shell/SingleWindow.h"
#include "Zentrova/widgets/Alerts.h"

#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The list opens its links through the application's model. A link that nothing on the desktop
// opens is said in the window where it was pressed: the main window's notice bar may be closed or
// covered, far from where the user looks.
class ModelWorkspace final : public MoreAppsWorkspace
{
public:
    explicit ModelWorkspace(AppModel &model) : m_model(model) {}
    bool open(const QUrl &address, QWidget *asker) override
    {
        const std::optional<QString> failure = m_model.tryOpenAddress(address);
        if (!failure)
            return true;
        QMessageBox *message = Alerts::create(QMessageBox::Warning, *failure, QString(), asker ? asker->window() : nullptr);
        message->addButton(QMessageBox::Ok);
        message->setObjectName(u"openFailure"_s);
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->open();
        return false;
    }

private:
    AppModel &m_model;
};

std::function<MoreAppsWindowSetup()> &setupSource()
{
    static std::function<MoreAppsWindowSetup()> source = &MoreAppsWindow::applicationSetup;
    return source;
}

// The process's one window. Qt takes its native window down with the application; the object
// itself stays reachable here until the process ends.
QPointer<QWidget> &theWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

const MoreAppsConfig &MoreAppsWindow::applicationConfig()
{
    static const MoreAppsConfig config = [] {
        const QString bundleIdentifier = BundleInfo::bundleIdentifier();
        const std::optional<QString> bundleID =
            bundleIdentifier.isEmpty() ? std::nullopt : std::optional<QString>(bundleIdentifier);
        const MoreAppsHosts hosts{BundleInfo::siteHost(), BundleInfo::appStoreHost(), BundleInfo::storeHost()};
        return MoreAppsConfig::make(u"pellimore"_s, u"pellimore"_s, /*isDirect=*/true, bundleID,
                                    /*allowsNetwork=*/true, hosts, BundleInfo::makerName());
    }();
    return config;
}

MoreAppsWindowSetup MoreAppsWindow::applicationSetup()
{
    const MoreAppsConfig &config = applicationConfig();
    return {config, MoreAppsLoader::standard(config.hosts, config.bundleID.value_or(QString())),
            modelWorkspace(AppModel::shared()), &MoreAppsMemo::shared(),
            Localization::packageLanguage()};
}

std::shared_ptr<MoreAppsWorkspace> MoreAppsWindow::modelWorkspace(AppModel &model)
{
    return std::make_shared<ModelWorkspace>(model);
}

QWidget *MoreAppsWindow::create(const MoreAppsWindowSetup &setup)
{
    // Titled and closable only: no minimise or zoom button, and a fixed size.
    auto *window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint);
    window->setObjectName(u"moreAppsWindow"_s);
    window->setWindowTitle(MoreAppsListView::title(setup.language));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MoreAppsView(setup, window), 0, Qt::AlignCenter);
    window->setFixedSize(440, 400);
    return window;
}

void MoreAppsWindow::setSetupSource(std::function<MoreAppsWindowSetup()> source)
{
    setupSource() = std::move(source);
}

QWidget *MoreAppsWindow::show()
{
    return SingleWindow::show(theWindow(), [] { return create(setupSource()()); });
}

QWidget *MoreAppsWindow::existing()
{
    return theWindow();
}

QAction *MoreAppsWindow::createMenuAction(QObject *parent)
{
    auto *action = new QAction(Titles::literal(Localization::text(u"app"_s, u"More Mac Apps…"_s)), parent);
    action->setObjectName(u"moreMacApps"_s);
    action->setMenuRole(QAction::ApplicationSpecificRole);
    QObject::connect(action, &QAction::triggered, action, [] { MoreAppsWindow::show(); });
    return action;
}
