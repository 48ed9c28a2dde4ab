#pragma once
/// Read-only, selectable text that may come from anywhere (paths, labels, run output, plist text,
/// finding details): always plain text in a frameless QPlainTextEdit, wrapped at word boundaries
/// or, for a word longer than the width (a path, a long output line), anywhere. It shows all of
/// its text at the height that needs (height for width) and never scrolls itself; with a maximum
/// number of lines, a text that needs more is cut with "…" at its end or in its middle. It never
/// asks for more width than a few characters, so a long text cannot widen its window.
///
/// Control characters are shown, not obeyed: a carriage return (alone or before a line feed)
/// breaks the line like a line feed, a tab stays a tab, and every other character of U+0000 to
/// U+001F and U+007F is drawn as its control picture (ESC as "␛"), and every other character of
/// Text::showsAsCode (U+0080 to U+009F, bidirectional controls, zero-width and tag characters, the
/// line and paragraph separators, half a surrogate pair) as its code ("U+2067", "U+E0041"), so a
/// text is drawn in the order it is read, on the lines it has.
/// Selecting and copying gives the text as shown.
///
/// Example:
///     auto *output = new SelectableText(run.outputTail(2), parent);
///     output->setMaximumLines(2);
///     output->text();       // the text as given
///     output->shownText();  // what the box holds at its current width ("…" where it was cut)

#include <QPlainTextEdit>
#include <QString>

class SelectableText final : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum class Elide { End, Middle };

    explicit SelectableText(const QString &text = {}, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    /// What the box holds now: the displayable text, cut to the maximum lines at its width.
    QString shownText() const { return toPlainText(); }

    /// 0 (the default) for no limit; negative values count as 0.
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    /// Where a cut text loses its characters; the end by default.
    void setElide(Elide elide);

    /// `text` as the box shows it: carriage returns as line breaks, other control and invisible
    /// format characters as their pictures or codes (see above); everything else unchanged.
    static QString displayable(QStringView text);
    /// How many lines `text` takes in `font` within `width` pixels, wrapped as the box wraps;
    /// every line break starts a line, and an empty text is one line.
    static int lineCount(const QString &text, const QFont &font, int width);
    /// `text` cut with "…" (at `elide`) to the longest form that fits `maximumLines` lines of
    /// `width` pixels; the text itself when it fits or `maximumLines` is 0. Cuts fall between
    /// characters (grapheme clusters), never inside one.
    static QString fit(const QString &text, const QFont &font, int width, int maximumLines, Elide elide);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The width the text wraps in for a widget `width` pixels wide.
    int textWidth(int width) const;
    // The displayable text cut for `width`.
    QString fitted(int width) const;
    void refit();
    void reflow();

    QString m_text;
    QString m_displayable;
    int m_maximumLines = 0;
    Elide m_elide = Elide::End;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
