/*
 * Shows a path on at most two lines beside a button that reveals it in the file manager. Each
 * resize calls showPath(), which has fit() break or shorten the path for the label's current
 * width. The full path stays in m_path, so widening the row brings back what was cut.
 */
#include "PathLine.h"

#include "Zentrova/AppModel.h"
#include "Zentrova/Symbols.h"
#include "Zentrova/TextStyle.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

static const int spacing = 6;
static const int lines = 2;
// Few enough characters that a long path cannot widen the window.
static const int minimumTextWidth = 60;

// The last path component, also of a folder written with a trailing "/".
static QString lastComponent(QString path)
{
    // "/a/b/" becomes "/a/b" and gives "b"; the size check stops the loop at a lone "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.section(u'/', -1);
}

// How many leading characters of `text` fit in `width`, never splitting a surrogate pair and
// always at least one, so every line makes progress.
static qsizetype fittingPrefix(const QString &text, const QFontMetrics &metrics, int width)
{
    qsizetype count = 1;
    while (count < text.size() && metrics.horizontalAdvance(text.left(count + 1)) <= width)
        ++count;
    // If the count ends between the halves of a pair, it steps back: with two letters and a high
    // surrogate counted, 3 becomes 2.
    if (count < text.size() && text.at(count).isLowSurrogate() && count > 1)
        --count;
    return count;
}

// Only the first line is measured. The second takes all the rest and may be too wide, so callers
// must check it.
static QStringList twoLines(const QString &text, const QFontMetrics &metrics, int width)
{
    const qsizetype first = fittingPrefix(text, metrics, width);
    if (first >= text.size())
        return {text};
    return {text.left(first), text.mid(first)};
}

QStringList PathLine::fit(const QString &path, const QFontMetrics &metrics, int width)
{
    if (path.isEmpty())
        return {};
    // A label not yet laid out can report no width; at least 1 keeps the budget below positive.
    width = qMax(width, 1);
    if (metrics.horizontalAdvance(path) <= width)
        return {path};
    QStringList broken = twoLines(path, metrics, width);
    if (broken.size() == lines && metrics.horizontalAdvance(broken.last()) <= width)
        return broken;
    // Both ends of a path say the most: its top folders and its file name.
    for (int budget = lines * width; budget > 0; budget -= metrics.averageCharWidth()) {
        // Breaking between characters can leave the first line short. At width 100, a 200 wide
        // text broken at 96 leaves 104, which is too wide; a budget of 193 leaves 97, which fits.
        broken = twoLines(metrics.elidedText(path, Qt::ElideMiddle, budget), metrics, width);
        if (metrics.horizontalAdvance(broken.last()) <= width)
            return broken;
    }
    // No budget gave two fitting lines, so one shortened line has to do.
    return {metrics.elidedText(path, Qt::ElideMiddle, width)};
}

PathLine::PathLine(AppModel &model, const QString &path, QWidget *parent)
    : QWidget(parent), m_model(model), m_path(path), m_text(new QLabel(this)), m_reveal(new QToolButton(this))
{
    setObjectName(u"pathLine"_s);
    m_text->setObjectName(u"pathText"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Screen readers get the whole path, whatever line breaks or "…" are shown.
    m_text->setAccessibleName(m_path);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(TextStyles::font(TextStyle::Callout, font()).pointSizeF());
    m_text->setFont(mono);
    m_text->setMinimumWidth(minimumTextWidth);
    // Ignored takes the text's width out of the layout, so only the minimum set above limits how
    // narrow the row can get.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_text->setText(m_path);

    m_reveal->setObjectName(u"showInFinder"_s);
    m_reveal->setAutoRaise(true);
    Symbols::apply(m_reveal, u"arrow.up.forward.square"_s);
    m_reveal->setToolTip(u"Show in Finder"_s);
    m_reveal->setAccessibleName(u"Show "_s + lastComponent(m_path) + u" in Finder"_s);
    connect(m_reveal, &QToolButton::clicked, this, [this] { m_model.services().workspace->reveal(m_path); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_reveal, 0, Qt::AlignVCenter);
    recheck();
}

void PathLine::recheck()
{
    const QFileInfo file(m_path);
    // exists() follows links and is false for one whose target is gone; isSymLink() keeps such a
    // link revealable.
    m_reveal->setEnabled(!m_path.isEmpty() && (file.exists() || file.isSymLink()));
}

void PathLine::showPath()
{
    const QString shown = fit(m_path, QFontMetrics(m_text->font()), m_text->contentsRect().width()).join(u'\n');
    // Setting a text triggers a new layout, so an unchanged one is left alone.
    if (shown != m_text->text())
        m_text->setText(shown);
}

void PathLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has already placed the label by now, so its width is the new one.
    showPath();
}
