/*
 * Lays out a scrolling card of link rows with a caption below it and keeps the rows in step with
 * the model. Each entry becomes an address, then a row look inside a link button, and a click goes
 * from the button to the workspace. Showing the view starts the model's refresh; a downloaded feed
 * comes back through appsChanged, which rebuilds all rows. The view owns its model but only refers
 * to the workspace, which must outlive it.
 */
#include "MoreAppsListView.h"

#include "MoreAppsLinkButton.h"
#include "MoreAppsRow.h"
#include "SeeAllMacAppsRow.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The English text is itself the lookup key, and each %@ in it takes the next argument in order.
static QString text(const QString &language, const QString &key, const QStringList &arguments = {})
{
    return Localization::textIn(u"more_apps"_s, language, key, arguments);
}

namespace {

// The grouped form's one section: a rounded card in the base colour behind the rows.
class Section final : public QWidget
{
public:
    explicit Section(QWidget *parent) : QWidget(parent) { setObjectName(u"moreAppsSection"_s); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(QPalette::Midlight));
        painter.setBrush(palette().color(QPalette::Base));
        // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 100
        // the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

static QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Midlight);
    return line;
}

// The model is created without a parent and adopted by the constructor this one delegates to. A
// configuration without a bundle identifier gives the loader an empty string.
MoreAppsListView::MoreAppsListView(const MoreAppsConfig &config, MoreAppsWorkspace &workspace, QWidget *parent)
    : MoreAppsListView(new MoreAppsList(config, MoreAppsLoader::standard(config.hosts, config.bundleID.value_or(QString())),
                                        /*useMemo=*/true),
                       workspace, Localization::packageLanguage(), parent)
{
}

MoreAppsListView::MoreAppsListView(MoreAppsList *list, MoreAppsWorkspace &workspace, const QString &language,
                                   QWidget *parent)
    : QWidget(parent), m_list(list), m_workspace(workspace), m_language(language)
{
    // The model now dies with the view, so the caller must not delete it or give it to a second
    // view.
    m_list->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"moreAppsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long texts wrap; with the horizontal bar off,
    // wider content could not be reached by a scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);

    auto *section = new Section(content);
    m_rows = new QVBoxLayout(section);
    m_rows->setContentsMargins(4, 4, 4, 4);
    m_rows->setSpacing(2);
    column->addWidget(section);

    const MoreAppsConfig &config = m_list->config();
    auto *footer = new QLabel(content);
    footer->setObjectName(u"moreAppsListFooter"_s);
    footer->setTextFormat(Qt::PlainText);
    footer->setWordWrap(true);
#ifdef Q_OS_MACOS
    footer->setText(config.isDirect
                        ? text(m_language, u"App Store apps open in the App Store; the others open on %@."_s, {config.hosts.siteHost})
                        : text(m_language, u"Each one opens in the App Store."_s));
#else
    // Without an App Store application its pages open in the browser, like every other link.
    footer->setText(config.isDirect
                        ? text(m_language, u"Each one opens in your web browser: App Store apps on the App Store’s site, the others on %@."_s,
                               {config.hosts.siteHost})
                        : text(m_language, u"Each one opens in your web browser, on the App Store’s site."_s));
#endif
    QFont caption = footer->font();
    // Scales with the label's own font: 13 points become 11.05.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    footer->setFont(caption);
    QPalette secondary = footer->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    footer->setPalette(secondary);
    footer->setContentsMargins(8, 0, 8, 0);
    column->addWidget(footer);
    // The stretch takes the spare height, so a short list stays at the top with its caption right
    // below.
    column->addStretch(1);
    scroll->setWidget(content);

    // The model was filled in its own constructor, before anyone could connect, so the first rows
    // must be built by a direct call.
    rebuildRows();
    connect(m_list, &MoreAppsList::appsChanged, this, &MoreAppsListView::rebuildRows);
}

QString MoreAppsListView::title(const QString &language)
{
    return text(language, u"More Mac Apps"_s);
}

QString MoreAppsListView::menuTitle(const QString &language)
{
    return text(language, u"More Mac Apps…"_s);
}

QString MoreAppsListView::byline(const QString &name, const QString &makerName, const QString &language)
{
    return text(language, u"%@ is made by %@, who also make other small Mac apps."_s, {name, makerName});
}

QString MoreAppsListView::rowLabel(const MoreAppsEntry &entry, const MoreAppsHosts &hosts, const QString &language)
{
    const QString name = entry.nameIn(language);
    // The first match wins. An address on the outside store, such as store.orbex42.com, matches
    // neither check and gets the browser wording.
    if (entry.isAppStore(hosts))
        return text(language, u"Opens %@ in the App Store"_s, {name});
    if (entry.isMakerSite(hosts))
        return text(language, u"Opens %@ on %@"_s, {name, hosts.siteHost});
    return text(language, u"Opens %@ in your browser"_s, {name});
}

void MoreAppsListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The future is dropped on purpose: a new feed reaches the view through appsChanged, and
    // without one nothing needs to change.
    m_list->refresh();
}

void MoreAppsListView::rebuildRows()
{
    // takeAt() gives up only the layout item. The widget still belongs to the section, so it is
    // deleted too, or old rows and separators would stay on the card.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *section = m_rows->parentWidget();
    const MoreAppsConfig &config = m_list->config();
    // Rows are collected first so that separators fall only between rows that exist: three rows
    // get two lines, and a skipped entry leaves no doubled line.
    QList<QWidget *> rows;
    for (const MoreAppsEntry &entry : m_list->apps()) {
        const std::optional<QUrl> link = entry.linkURL(config.utmSource, config.hosts);
        if (!link)
            continue;
        auto *row = new MoreAppsLinkButton(new MoreAppsRow(entry, m_language), *link, rowLabel(entry, config.hosts, m_language),
                                           entry.detailIn(m_language), m_workspace, section);
        row->setObjectName(u"moreAppsRow:"_s + entry.id);
        rows.append(row);
    }
    if (config.isDirect)
        rows.append(SeeAllMacAppsRow::create(config.utmSource, config.hosts.siteHost, m_language, m_workspace, section));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            m_rows->addWidget(separator(section));
        m_rows->addWidget(rows[i]);
    }
    // Without app rows the App Store edition would show an empty card, so it is hidden. In the
    // direct edition the see-all row keeps it visible.
    section->setVisible(!rows.isEmpty());
}
