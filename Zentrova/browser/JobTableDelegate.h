#pragma once
/// Draws the job table's cells that are more than one line of text: the status as a Chip, the
/// name with the label under it in the caption font and the secondary colour (only when the
/// model gives a label), and the schedule on up to two lines. The other columns are one line of
/// text where the style puts a cell's text, between its margins, in the model's colour (a failed
/// run's result in red, a missing time's dash in the secondary colour) made readable on its row;
/// on a selected row in the selection's text colour. Every text is drawn plain and cut with an
/// ellipsis to its cell. Every colour is chosen against the row's background as the style really
/// paints it (plain, alternate, selected, with the keyboard focus's frame).
///
/// Example: table->setItemDelegate(new JobTableDelegate(table));

#include <QStyledItemDelegate>

class JobTableDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// The height of every row: two lines of the table's font and some air.
    static int rowHeight(const QFont &font);
    /// The room the style leaves on either side of a one-line cell's text in `view`.
    static int textMargin(const QWidget *view);
    /// What a one-line cell laid out by `option` (its rectangle, font and view, as the view gives
    /// it to paint()) draws of `text`: all of it where it fits between the style's margins, else
    /// its start cut with an ellipsis.
    static QString shownText(const QString &text, const QStyleOptionViewItem &option);
    /// The least width of a one-line cell of `view` that draws `text` whole: the text's width in
    /// the view's font to the next whole pixel, and the room the style leaves around it.
    static int cellWidth(const QString &text, const QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
