#include "Zentrova/widgets/SelectableText.h"

#include "text/Text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The space a tab takes: four spaces, so tab-indented plist text stays readable.
qreal tabDistance(const QFont &font)
{
    return 4 * QFontMetricsF(font).horizontalAdvance(u' ');
}

QTextOption wrapping(const QFont &font)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tabDistance(font));
    return option;
}

struct Measure {
    int lines = 0;
    qreal height = 0;
};

// Lays the text out as the box's document does: one block per line feed, lines with their leading.
Measure measure(const QString &text, const QFont &font, int width)
{
    const QTextOption option = wrapping(font);
    Measure result;
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(qMax(1, width));
            result.height += line.height();
            ++lines;
        }
        layout.endLayout();
        if (lines == 0) {
            result.height += QFontMetricsF(font).lineSpacing();
            lines = 1;
        }
        result.lines += lines;
    }
    return result;
}

// The text cut to `kept` of its characters, "…" standing where the rest were.
QString shortened(const QString &text, const QList<qsizetype> &boundaries, qsizetype kept,
                  SelectableText::Elide elide)
{
    const qsizetype characters = boundaries.size() - 1;
    if (elide == SelectableText::Elide::End)
        return text.left(boundaries[kept]) + u'…';
    const qsizetype head = (kept + 1) / 2;
    const qsizetype tail = kept / 2;
    return text.left(boundaries[head]) + u'…' + text.mid(boundaries[characters - tail]);
}

} // namespace

SelectableText::SelectableText(const QString &text, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void SelectableText::setText(const QString &text)
{
    m_text = text;
    m_displayable = displayable(text);
    reflow();
}

void SelectableText::setMaximumLines(int lines)
{
    m_maximumLines = qMax(0, lines);
    reflow();
}

void SelectableText::setElide(Elide elide)
{
    m_elide = elide;
    reflow();
}

QString SelectableText::displayable(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    // By code point, so that a character beyond U+FFFF is judged whole, never by its halves.
    for (qsizetype i = 0; i < text.size();) {
        const char32_t code = Text::firstScalar(text.sliced(i));
        const qsizetype length = QChar::requiresSurrogates(code) ? 2 : 1;
        if (code == u'\r') {
            // A carriage return before a line feed is part of that break; alone it is a break.
            if (i + 1 >= text.size() || text[i + 1] != u'\n')
                shown += u'\n';
        } else if (code == u'\n' || code == u'\t') {
            shown += QChar(char16_t(code));
        } else if (code < 0x20) {
            shown += QChar(char16_t(0x2400 + code));
        } else if (code == 0x7f) {
            shown += QChar(char16_t(0x2421));
        } else if (Text::showsAsCode(code)) {
            shown += Text::code(code);
        } else {
            shown += text.sliced(i, length);
        }
        i += length;
    }
    return shown;
}

int SelectableText::lineCount(const QString &text, const QFont &font, int width)
{
    return measure(text, font, width).lines;
}

QString SelectableText::fit(const QString &text, const QFont &font, int width, int maximumLines, Elide elide)
{
    if (maximumLines <= 0 || lineCount(text, font, width) <= maximumLines)
        return text;
    const QList<qsizetype> boundaries = Text::graphemeBoundaries(text);
    // The most characters that still fit, found by halving: fewer characters never take more lines.
    qsizetype fits = 0;
    qsizetype tooMany = boundaries.size() - 1;
    while (tooMany - fits > 1) {
        const qsizetype middle = fits + (tooMany - fits) / 2;
        if (lineCount(shortened(text, boundaries, middle, elide), font, width) <= maximumLines)
            fits = middle;
        else
            tooMany = middle;
    }
    return shortened(text, boundaries, fits, elide);
}

QSize SelectableText::sizeHint() const
{
    // As wide as the longest line wants, so a short text keeps its place beside a button; the
    // layout may give less, and the text wraps.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &line : m_displayable.split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const QMargins margins = contentsMargins();
    const int width = qMin(widest + metrics.averageCharWidth() / 2 + 2, 16777215 / 2) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const
{
    // One line: the height the text really needs comes from heightForWidth at the width it gets,
    // and a narrow width's height here would make the whole view scroll.
    const QMargins margins = contentsMargins();
    return {4 * QFontMetrics(font()).averageCharWidth() + margins.left() + margins.right(),
            int(std::ceil(QFontMetricsF(font()).lineSpacing())) + 1 + margins.top() + margins.bottom()};
}

bool SelectableText::hasHeightForWidth() const
{
    return true;
}

int SelectableText::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        const QMargins margins = contentsMargins();
        const Measure size = measure(fitted(width), font(), textWidth(width));
        // QPlainTextEdit counts a line as shown only with one pixel to spare below it.
        m_cachedHeight = int(std::ceil(size.height)) + 1 + margins.top() + margins.bottom();
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

void SelectableText::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    refit();
}

void SelectableText::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setTabStopDistance(tabDistance(font()));
        reflow();
    }
}

void SelectableText::wheelEvent(QWheelEvent *event)
{
    // The whole text is always shown, so scrolling belongs to the view around it.
    event->ignore();
}

int SelectableText::textWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The document keeps room for the cursor at the end of each line.
    return width - margins.left() - margins.right() - 1;
}

QString SelectableText::fitted(int width) const
{
    return fit(m_displayable, font(), textWidth(width), m_maximumLines, m_elide);
}

void SelectableText::refit()
{
    const QString shown = fitted(width());
    if (shown != toPlainText())
        setPlainText(shown);
    verticalScrollBar()->setValue(0);
}

void SelectableText::reflow()
{
    m_cachedWidth = -1;
    setTabStopDistance(tabDistance(font()));
    refit();
    updateGeometry();
}
