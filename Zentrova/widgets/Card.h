#pragma once
/// A tinted rounded box with a headline row above any content: the optional symbol in the tint
/// and the title in the headline font, 8 pixels apart; 10 pixels below them the content; 14
/// pixels of padding; the tint at 7 % opacity filling a rounded rectangle of radius 12, stroked
/// inside its border with the tint at 18 % opacity, 1 pixel wide. It takes the full width it is
/// given; its content keeps to the left (a content widget that expands horizontally fills the
/// width). Holds only what it shows.
///
/// Widgets, by object name: "cardSymbol" (a QLabel, only with a symbol; its name in "symbol"),
/// "cardTitle" (ElidedLabel), and the content as handed in.
///
/// Example:
///     auto *card = new Card(u"Schedule"_s, u"calendar.badge.clock"_s, Tints::blue(), new ElidedLabel(text));

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class ElidedLabel;

class Card final : public QWidget
{
    Q_OBJECT
public:
    /// The card takes ownership of `content`; a null content gives a card with only its headline.
    Card(const QString &title, const std::optional<QString> &symbol, const QColor &tint, QWidget *content,
         QWidget *parent = nullptr);

    QString title() const;
    const std::optional<QString> &symbol() const { return m_symbol; }
    const QColor &tint() const { return m_tint; }
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_title;
    std::optional<QString> m_symbol;
    QColor m_tint;
    QWidget *m_content;
};
