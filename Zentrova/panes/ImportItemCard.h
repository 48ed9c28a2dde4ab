#pragma once
/// One bundle of the import review (ImportView): what the task does, where it came from, its
/// warnings and the choice of what to do with it. Used only by ImportView.
///
/// A card shows, on the item's tint at 6 % opacity in a rounded rectangle (radius 10, padding 12):
/// a header of the symbol, the title (the task's name, or the bundle's file name when it cannot be
/// read), the task's label (monospaced, selectable) and a Chip with the tag; the error text when
/// the bundle cannot be read; otherwise the rows When, Does, Conditions (only with a condition or
/// a retry) and From, one line per warning, and the picker "Import" offering
/// ImportItem::choices(item). Symbol, tint and tag follow the choice (ImportReview::cardLook).
///
/// Everything in a bundle comes from whoever made it, so every text is plain text with the
/// characters of Text::showsAsCode (controls, bidirectional, zero-width and tag characters, line
/// and paragraph separators) written as their codes: the title, the label, the error, each row,
/// warning and choice reads in the order it is stored and breaks only where it wraps. The command
/// the task would run is never hidden either: it is drawn as SelectableText::displayable shows it
/// (its line breaks kept), in "Does", a read-only, selectable plain-text field three lines high
/// that scrolls; when the text needs more than three lines, "Show all <n> lines" ("cardDoesMore")
/// grows the field to show up to fifteen lines at once ("Show less" shrinks it again).
///
/// Widgets, by object name: "cardSymbol" (QLabel, its name in "symbol"), "cardTitle"
/// (ElidedLabel), "cardLabel" (read-only QLineEdit), "cardTag" (Chip), "cardError",
/// "cardWhen", "cardConditions", "cardFrom" (ElidedLabel), "cardDoes" (QPlainTextEdit),
/// "cardDoesMore" (QToolButton), "cardWarning" (ElidedLabel, one per warning, beside a
/// "cardWarningSymbol"), "cardChoice" (QComboBox; each entry's data is the choice's name); the
/// row titles "cardWhenTitle", "cardDoesTitle", "cardConditionsTitle", "cardFromTitle".
///
/// Example:
///     auto *card = new ImportItemCard(item, {home, locale, zone}, parent);
///     connect(card, &ImportItemCard::choiceChanged, this, [this, index](ImportItem::Choice c) { ... });

#include "tasks/ImportItem.h"
#include "Zentrova/model/ImportReview.h"

#include <QColor>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QWidget>

class Chip;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QToolButton;

class ImportItemCard final : public QWidget
{
    Q_OBJECT
public:
    /// What the texts are written for: the home shown as "~", the locale and zone of the date.
    struct Context {
        QString home;
        QLocale locale;
        QTimeZone zone;
    };

    /// The most lines "Does" shows at once, folded and unfolded.
    static constexpr int foldedCommandLines = 3;
    static constexpr int unfoldedCommandLines = 15;

    ImportItemCard(const ImportItem &item, const Context &context, QWidget *parent = nullptr);

    /// The item with the choice currently picked.
    const ImportItem &item() const { return m_item; }
    ImportReview::CardLook look() const { return ImportReview::cardLook(m_item); }
    QColor tint() const;

    /// Whether "Does" shows up to fifteen lines rather than three.
    bool isCommandUnfolded() const { return m_unfolded; }

    /// The colour of a tint name.
    static QColor color(ImportReview::Tint tint);

signals:
    /// The user picked another choice.
    void choiceChanged(ImportItem::Choice choice);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addDetails(const Context &context);
    void showLook();
    void fitCommand();

    ImportItem m_item;
    QLabel *m_symbol = nullptr;
    QHBoxLayout *m_header = nullptr;
    Chip *m_tag = nullptr;
    QPlainTextEdit *m_does = nullptr;
    QToolButton *m_more = nullptr;
    QComboBox *m_choice = nullptr;
    bool m_unfolded = false;
};
