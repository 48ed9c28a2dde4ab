#pragma once
/// Draws the job table's cells that are more than one line of text: the status as a Chip, the
/// name with the label under it in the caption font and the secondary colour (only when the
/// model gives a label), and the schedule on up to two lines. Every text is drawn plain and cut
/// with an ellipsis to its cell. Other columns are drawn as Qt draws them, on one line; a text the
/// model tints (a failed run's result in red) in the tint made readable on its row. Every colour
/// is chosen against the row's background as the style really paints it (plain, alternate,
/// selected, with the keyboard focus's frame).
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

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
