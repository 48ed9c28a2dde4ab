/*
 * Shows plain text wrapped to a limited number of lines and cut with an ellipsis where it does not
 * fit. layoutLines does the breaking, and painting, height, the shown lines and the elision flag
 * all go through it, so they agree for the same width. Nothing is cached: each call lays the text
 * out again from the current text, font, width and line limit. Setters that can change the size
 * therefore need only ask for a new layout and a repaint.
 */
#include "Zentrova/widgets/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

// Wider than this, a label's preferred width stops growing: longer texts wrap or are cut.
static const int preferredCharacters = 60;
// The narrowest a label asks to be: a few characters, so no text can widen its window.
static const int minimumCharacters = 4;

// Each character gives one character, apart from a Windows line end, where two become one. Tabs
// and other control characters turn into spaces; breaks become the separator that QTextLayout
// breaks at, or spaces when a single line is wanted.
static QString cleaned(const QString &text, bool keepLineBreaks)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool lineBreak = c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        if (lineBreak) {
            // A Windows line end is one break.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result.append(keepLineBreaks ? QChar(QChar::LineSeparator) : QChar(u' '));
        } else if (c.category() == QChar::Other_Control) {
            result.append(u' ');
        } else {
            result.append(c);
        }
    }
    return result;
}

int ElidedLabel::naturalWidth(const QString &text, const QFont &font)
{
    // Rounded up because a width cut down to whole pixels could be too small for its own text:
    // 41.2 gives 42.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The lines of `text` within `width`, and whether text was cut off (see ElidedLabel::fit).
static QStringList layoutLines(const QString &text, const QFont &font, int width, int maximumLines, bool *elided)
{
    maximumLines = qMax(1, maximumLines);
    width = qMax(1, width);
    *elided = false;
    const QString flat = cleaned(text, maximumLines > 1);
    if (flat.isEmpty())
        return {};
    const QFontMetrics metrics(font);
    if (maximumLines == 1) {
        const QString line = metrics.elidedText(flat, Qt::ElideRight, width);
        *elided = line != flat;
        return {line};
    }

    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 2, a, b and c on separate lines give a first, then b c joined by a
        // space; that counts as elided just when it is too wide and gets cut.
        if (lines.size() == maximumLines - 1) {
            // The last allowed line takes the rest of the text, cut to the width.
            QString rest = flat.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            *elided = shown != rest;
            lines.append(shown);
            break;
        }
        QString piece = flat.mid(line.textStart(), line.textLength());
        piece.remove(QChar::LineSeparator);
        lines.append(piece);
    }
    layout.endLayout();
    // Wrapping can leave the space at a break on the end of its line, which would shift
    // right-aligned or centred text. This comes after the elision test, so dropped spaces do not
    // count as cut text.
    for (QString &line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines;
}

QStringList ElidedLabel::fit(const QString &text, const QFont &font, int width, int maximumLines)
{
    bool elided = false;
    return layoutLines(text, font, width, maximumLines, &elided);
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QFrame(parent), m_text(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_text);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

void ElidedLabel::setMaximumLines(int lines)
{
    lines = qMax(1, lines);
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped, as lines are stacked from the top.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

QStringList ElidedLabel::shownLines() const
{
    return fit(m_text, font(), contentsRect().width(), m_maximumLines);
}

bool ElidedLabel::isElided() const
{
    bool elided = false;
    layoutLines(m_text, font(), contentsRect().width(), m_maximumLines, &elided);
    return elided;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int natural = naturalWidth(cleaned(m_text, false), font());
    // With an average character of 7 pixels the cap is 420: a text 1000 wide asks for 420 and the
    // height its wrapped lines need there.
    const int width = qMin(natural, metrics.averageCharWidth() * preferredCharacters);
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), heightForWidth(width + margins.left() + margins.right()));
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return QSize(metrics.averageCharWidth() * minimumCharacters + margins.left() + margins.right(),
                 metrics.height() + margins.top() + margins.bottom());
}

bool ElidedLabel::hasHeightForWidth() const
{
    // A single line has the same height at any width.
    return m_maximumLines > 1;
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics(font());
    // Empty text has no lines but keeps one line's height. With a height of 16 and a spacing of
    // 18, three lines take 16 + 2 * 18 = 52, matching the steps paintEvent makes.
    const int lines = qMax<int>(1, fit(m_text, font(), width - margins.left() - margins.right(), m_maximumLines).size());
    return metrics.height() + (lines - 1) * metrics.lineSpacing() + margins.top() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    int y = area.top();
    for (const QString &line : fit(m_text, font(), area.width(), m_maximumLines)) {
        painter.drawText(QRect(area.left(), y, area.width(), metrics.height()),
                         int(m_alignment) | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

void ElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QFrame::changeEvent(event);
}
