#pragma once
/// A small capsule label: an optional symbol and one line of text, both in the tint (darkened or
/// lightened, hue kept, where the tint itself would not read on the capsule), on the tint at 12 %
/// opacity, in the caption font with medium weight, 8 pixels of padding left and right
/// and 3 above and below. A text too long for the width it gets is cut with an ellipsis. The
/// symbol is decoration: its name is kept in the "symbol" property, the accessible name is the
/// text. Holds only what it shows.
///
/// Chip::paint draws the same capsule into any rectangle, for item delegates (the job table's
/// status column).
///
/// Example: auto *chip = new Chip(u"Running"_s, u"play.circle.fill"_s, Tints::blue(), parent);

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

class Chip final : public QWidget
{
    Q_OBJECT
public:
    Chip(const QString &text, const std::optional<QString> &symbol, const QColor &tint, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    const std::optional<QString> &symbol() const { return m_symbol; }
    const QColor &tint() const { return m_tint; }

    /// The chip's font for a widget whose body font is `body`.
    static QFont fontFor(const QFont &body);
    /// The whole chip's size in `font` (from Chip::fontFor): padding, symbol and the full text.
    static QSize sizeFor(const QFont &font, const QString &text, bool hasSymbol);
    /// The colour of a chip's text and symbol in `font`, the chip standing on the opaque `behind`
    /// with its capsule filled by `background` (the faded tint when empty).
    static QColor foreground(const QFont &font, const QColor &tint, const QColor &behind,
                             const std::optional<QColor> &background = std::nullopt);
    /// Draws a chip at the left of `rect`, centred vertically, as wide as its text needs but no
    /// wider than `rect` (the text is cut to fit), on the opaque colour `behind`. `background`
    /// replaces the faded tint in the capsule (a selected table row's chip stands on the row's
    /// highlight).
    static void paint(QPainter *painter, const QRect &rect, const QFont &font, const QString &text,
                      const std::optional<QString> &symbol, const QColor &tint, const QColor &behind,
                      const std::optional<QColor> &background = std::nullopt);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<QString> m_symbol;
    QColor m_tint;
};
