#include "Zentrova/browser/JobTableDelegate.h"

#include "Zentrova/browser/JobTableModel.h"
#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QApplication>
#include <QPainter>

static const int cellPadding = 4;
static const int rowAir = 10;
static const int nameLineSpacing = 1;
static const int scheduleLines = 2;

int JobTableDelegate::rowHeight(const QFont &font)
{
    const QFontMetrics metrics(font);
    return metrics.height() + metrics.lineSpacing() + rowAir;
}

void JobTableDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideRight;
    option->features &= ~QStyleOptionViewItem::WrapText;
}

static void drawLines(QPainter *painter, const QRect &area, const QList<QPair<QString, QFont>> &lines, const QColor &first,
                      const QColor &rest, int spacing)
{
    int total = 0;
    for (const auto &[text, font] : lines)
        total += QFontMetrics(font).height();
    total += spacing * int(qMax<qsizetype>(0, lines.size() - 1));
    int y = area.top() + (area.height() - total) / 2;
    bool isFirst = true;
    for (const auto &[text, font] : lines) {
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(isFirst ? first : rest);
        painter->drawText(QRect(area.left(), y, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          text);
        y += metrics.height() + spacing;
        isFirst = false;
    }
}

// The opaque colour a cell's content stands on, as the style fills it.
static QColor cellBackground(const QStyleOptionViewItem &option)
{
    const QPalette &palette = option.palette;
    if (option.state & QStyle::State_Selected)
        return palette.color(QPalette::Highlight);
    QColor colour = option.features & QStyleOptionViewItem::Alternate ? palette.color(QPalette::AlternateBase)
                                                                      : palette.color(QPalette::Base);
    if (option.backgroundBrush.style() != Qt::NoBrush)
        colour = Tints::blended(option.backgroundBrush.color(), colour);
    colour.setAlpha(255);
    return colour;
}

void JobTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    if (column != JobTableModel::StatusColumn && column != JobTableModel::NameColumn
        && column != JobTableModel::ScheduleColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The cell's background and selection, without its text.
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect area = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = selected ? primary : Tints::readable(Tints::secondary(option.palette), cellBackground(item));
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setClipRect(option.rect);
    if (column == JobTableModel::StatusColumn) {
        const auto tint = index.data(JobTableModel::TintRole).value<QColor>();
        // On the selection's highlight the tint alone would not read: the chip keeps a light capsule.
        const std::optional<QColor> background =
            selected ? std::optional<QColor>(Tints::faded(option.palette.color(QPalette::Base), 0.9)) : std::nullopt;
        Chip::paint(painter, area, Chip::fontFor(option.font), text, index.data(JobTableModel::SymbolRole).toString(), tint,
                    cellBackground(item), background);
    } else if (column == JobTableModel::NameColumn) {
        QList<QPair<QString, QFont>> lines{{QFontMetrics(option.font).elidedText(text, Qt::ElideRight, area.width()), option.font}};
        const QString label = index.data(JobTableModel::LabelRole).toString();
        if (!label.isEmpty()) {
            const QFont caption = TextStyles::font(TextStyle::Caption, option.font);
            lines.append({QFontMetrics(caption).elidedText(label, Qt::ElideRight, area.width()), caption});
        }
        drawLines(painter, area, lines, primary, secondary, nameLineSpacing);
    } else {
        QList<QPair<QString, QFont>> lines;
        for (const QString &line : ElidedLabel::fit(text, option.font, area.width(), scheduleLines))
            lines.append({line, option.font});
        drawLines(painter, area, lines, primary, primary, 0);
    }
    painter->restore();
}

QSize JobTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight(option.font));
    return size;
}
