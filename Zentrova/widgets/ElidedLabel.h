#pragma once
/// A label for text that may come from anywhere (labels, paths, notices): always plain text, at
/// most `maximumLines` lines wrapped at word boundaries (line breaks in the text start new lines),
/// the last line cut with an ellipsis when the text does not fit. It never asks for more width
/// than a few characters, so a long text cannot widen its window: it is cut instead. Its height
/// follows its width (height for width).
///
/// ElidedLabel::fit gives the lines to draw without a widget, for item delegates and painted views.
///
/// Example:
///     auto *subtitle = new ElidedLabel(pane.subtitle, parent);
///     subtitle->setMaximumLines(3);

#include <QFrame>
#include <QString>
#include <QStringList>

class QFont;

class ElidedLabel final : public QFrame
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    /// 1 by default; values below 1 count as 1.
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);

    /// Qt::AlignLeft by default; only the horizontal part is used.
    void setAlignment(Qt::Alignment alignment);

    /// Whether the whole text does not fit the current width and lines.
    bool isElided() const;
    /// The lines as drawn at the current width.
    QStringList shownLines() const;

    /// The lines of `text` in `font` within `width` pixels: at most `maximumLines`, the last cut
    /// with "…" when text is left over. Line breaks (\n, \r\n, \r, U+2028, U+2029) start new lines
    /// when more than one line is allowed and count as spaces on a single line; other control
    /// characters count as spaces. An empty text gives no lines.
    static QStringList fit(const QString &text, const QFont &font, int width, int maximumLines);

    /// The width `text` takes on one line in `font`, rounded up: at this width fit() does not cut it.
    static int naturalWidth(const QString &text, const QFont &font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    int m_maximumLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
