/*
 * Lists the saved plist copies in a pane, each with a button to show it in Finder and one to
 * restore it. The constructor builds the header and an empty holder once; updateRows() then clears
 * and refills the holder from the model's current snapshot. That happens at construction, on a new
 * snapshot or service, and whenever the pane is shown. The view keeps no list of its own: a click
 * goes to the model, and its effect comes back as a new snapshot.
 */
#include "Zentrova/panes/BackupsView.h"

#include "menu_baseline/Titles.h"
#include "Zentrova/browser/DateTexts.h"
#include "Zentrova/browser/PaneHeader.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/RoundedBox.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int backupsPaneWidth = 900;
static const int backupsPartSpacing = 16;
static const int backupsRowSpacing = 8;
static const int backupsItemSpacing = 12;
static const int backupsRowPadding = 10;
static const double backupsRowRadius = 10;
// A fraction of the palette's primary colour, so the box stays a faint wash in light and dark
// palettes alike.
static const double backupsRowOpacity = 0.04;
static const int backupsEmptyHeight = 220;
static const int backupsEmptySymbolSize = 40;

namespace {

// The label is made without a parent. The caller has to add it to a layout, which gives it its
// owner.
QLabel *backupsSymbolLabel(const QString &name, const QString &symbol, int size, const QColor &tint)
{
    QLabel *label = DetailParts::symbol(symbol, size, tint, nullptr);
    label->setObjectName(name);
    return label;
}

// Like the symbol label, it has no parent until a layout takes it. The colour comes from the
// caller, because a free function has no palette to read.
ElidedLabel *backupsSecondaryLabel(const QString &name, const QString &text, TextStyle style, const QColor &secondary)
{
    ElidedLabel *label = DetailParts::label(text, style, nullptr, secondary);
    label->setObjectName(name);
    return label;
}

} // namespace

QString BackupsView::subtitle()
{
    return u"Every delete and every edit saves a copy of the old plist here. Restore puts it back in "
           u"~/Library/LaunchAgents and loads it."_s;
}

bool BackupsView::labelInUse(const Backup &backup, const ZentrovaPaths &paths)
{
    const QFileInfo plist(paths.plistURL(backup.label));
    // exists() follows a link and is false when the target is gone, so a broken link needs the
    // second test to count as taking the name.
    return plist.exists() || plist.isSymLink();
}

QString BackupsView::savedText(const Backup &backup, bool inUse, const QLocale &locale, const QTimeZone &zone)
{
    // Converted before date and time are taken apart, so both belong to the same zone. A copy
    // saved at 23:30 UTC on May 6 reads as May 7, 1:30 AM in a zone two hours ahead.
    const QDateTime when = backup.saved.toTimeZone(zone);
    // The locale decides the order as well as the month's name: "6 May 2024" where the day comes
    // first, otherwise "May 6, 2024".
    const QString date
        = locale.toString(when.date(), DateTexts::writesDayFirst(locale) ? u"d MMM yyyy"_s : u"MMM d, yyyy"_s);
    QString text = u"Saved "_s + date + u", "_s + locale.toString(when.time(), DateTexts::shortTimeFormat(locale));
    if (inUse)
        text += u" · a job with this label exists now"_s;
    return text;
}

BackupsView::BackupsView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_rows(new QWidget(this))
{
    setObjectName(u"backupsView"_s);
    setMaximumWidth(backupsPaneWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(backupsPartSpacing);
    auto *header = new PaneHeader(u"Deleted (Backups)"_s, subtitle(), this);
    header->setObjectName(u"backupsHeader"_s);
    column->addWidget(header);

    m_rows->setObjectName(u"backupRows"_s);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(backupsRowSpacing);
    column->addWidget(m_rows);
    // Takes up the spare height, so that the header and rows stay at the top of a tall window.
    column->addStretch(1);

    connect(&m_model, &AppModel::snapshotChanged, this, &BackupsView::updateRows);
    // The folder paths used for the label-in-use test come from the service, so a new service can
    // change which rows may be restored.
    connect(&m_model, &AppModel::serviceChanged, this, &BackupsView::updateRows);
    // The first fill has to come after m_rows has its layout, which updateRows() uses without a
    // check.
    updateRows();
}

// Rebuilds everything instead of comparing old and new rows, so widgets found before a call must
// not be used after it.
void BackupsView::updateRows()
{
    QLayout *rows = m_rows->layout();
    // A Restore button may be running its click.
    DetailParts::retireAll(rows);

    const QList<Backup> &backups = m_model.snapshot().backups;
    if (backups.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(u"noBackups"_s);
        empty->setMinimumHeight(backupsEmptyHeight);
        auto *stack = new QVBoxLayout(empty);
        stack->addStretch(1);
        stack->addWidget(backupsSymbolLabel(u"noBackupsSymbol"_s, u"arrow.uturn.backward.circle"_s,
                                            backupsEmptySymbolSize, Tints::secondary(palette())),
                         0, Qt::AlignHCenter);
        auto *title = new ElidedLabel(u"No backups"_s);
        title->setObjectName(u"noBackupsTitle"_s);
        title->setFont(TextStyles::font(TextStyle::Title2, font(), QFont::Bold));
        title->setAlignment(Qt::AlignHCenter);
        stack->addWidget(title);
        ElidedLabel *description = backupsSecondaryLabel(
            u"noBackupsDescription"_s, u"Deleted and edited tasks show up here."_s, TextStyle::Body, Tints::secondary(palette()));
        description->setAlignment(Qt::AlignHCenter);
        stack->addWidget(description);
        stack->addStretch(1);
        rows->addWidget(empty);
        // The empty state replaces the rows; without this return the code below would go on to
        // fetch paths and services for nothing.
        return;
    }

    const ZentrovaPaths &paths = m_model.service()->paths();
    const AppServices &services = m_model.services();
    for (const Backup &backup : backups) {
        // Tested once per row, so that the caption and the Restore button can't disagree if the
        // file appears in between.
        const bool inUse = labelInUse(backup, paths);
        auto *row = new RoundedBox(Tints::faded(Tints::primary(palette()), backupsRowOpacity), backupsRowRadius,
                                   backupsRowPadding);
        row->setObjectName(u"backupRow"_s);
        auto *line = new QHBoxLayout;
        line->setSpacing(backupsItemSpacing);
        row->stack()->addLayout(line);
        // One line of text high, so the symbol grows with the pane's font.
        const int symbolSize = fontMetrics().height();
        line->addWidget(
            backupsSymbolLabel(u"backupSymbol"_s, u"doc.badge.clock"_s, symbolSize, Tints::secondary(palette())), 0,
            Qt::AlignVCenter);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *label = new ElidedLabel(backup.label);
        label->setObjectName(u"backupLabel"_s);
        QFont medium = label->font();
        medium.setWeight(QFont::Medium);
        label->setFont(medium);
        texts->addWidget(label);
        ElidedLabel *saved = backupsSecondaryLabel(u"backupSaved"_s,
                                                   savedText(backup, inUse, services.locale, services.timeZone),
                                                   TextStyle::Caption, Tints::secondary(palette()));
        texts->addWidget(saved);
        // The texts take the spare width, which pushes both buttons to the right edge and leaves
        // long labels the most room.
        line->addLayout(texts, 1);

        auto *reveal = new QToolButton;
        reveal->setObjectName(u"showBackup"_s);
        reveal->setAutoRaise(true);
        Symbols::apply(reveal, u"arrow.up.forward.square"_s);
        reveal->setToolTip(u"Show in Finder"_s);
        reveal->setAccessibleName(u"Show "_s + backup.label + u" backup in Finder"_s);
        // The path is copied into the handler, since the snapshot this backup lives in may be
        // replaced before the click.
        connect(reveal, &QToolButton::clicked, this,
                [this, path = backup.path] { m_model.reveal(path); });
        line->addWidget(reveal, 0, Qt::AlignVCenter);

        auto *restore = new QPushButton(Titles::literal(u"Restore"_s));
        restore->setObjectName(u"restoreBackup"_s);
        // Restoring puts a plist back under the same name, so the button is off while a file or
        // link already has it.
        restore->setEnabled(!inUse);
        // Captures a copy of the whole backup although the loop variable is a reference: the list
        // may be replaced before the click, or while the restore it starts is under way.
        connect(restore, &QPushButton::clicked, this, [this, backup] { m_model.restoreBackup(backup); });
        line->addWidget(restore, 0, Qt::AlignVCenter);
        rows->addWidget(row);
    }
}

void BackupsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A job may have taken a backup's label since the last reload.
    updateRows();
}
