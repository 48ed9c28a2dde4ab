#include "Zentrova/browser/JobTableDelegate.h"

#include "Zentrova/browser/JobTableModel.h"
#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"
#include "menu_baseline/Contrast.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtMath>

static const int cellPadding = 4;
static const int rowAir = 10;
static const int nameLineSpacing = 1;
static const int scheduleLines = 2;

int JobTableDelegate::rowHeight(const QFont &font)
{
    const QFontMetrics metrics(font);
    return metrics.height() + metrics.lineSpacing() + rowAir;
}

int JobTableDelegate::textMargin(const QWidget *view)
{
    QStyle *style = view ? view->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// Where the style puts a one-line cell's text, less the margins it keeps on either side.
static QRect textArea(const QStyleOptionViewItem &item)
{
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    const int margin = JobTableDelegate::textMargin(item.widget);
    return style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).adjusted(margin, 0, -margin, 0);
}

QString JobTableDelegate::shownText(const QString &text, const QStyleOptionViewItem &option)
{
    // The style lays out the cell's text by the text itself.
    QStyleOptionViewItem item = option;
    item.text = text;
    return QFontMetrics(item.font).elidedText(text, Qt::ElideRight, textArea(item).width());
}

int JobTableDelegate::cellWidth(const QString &text, const QWidget *view)
{
    QStyleOptionViewItem item;
    item.initFrom(view);
    item.widget = view;
    item.font = view->font();
    item.fontMetrics = view->fontMetrics();
    item.features = QStyleOptionViewItem::HasDisplay;
    item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The text is laid out at fractions of a pixel: a cell a whole pixel short of it cuts it.
    const int least = qCeil(QFontMetricsF(item.font).horizontalAdvance(text)) + 2 * textMargin(view);
    item.rect = QRect(0, 0, least, rowHeight(item.font));
    // A style that keeps more room around a cell's text than its margins gets it.
    while (shownText(text, item) != text && item.rect.width() < 2 * least)
        item.rect.setWidth(item.rect.width() + 1);
    return item.rect.width();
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

// Paints the cell's background and selection, without its text, as the style does, and gives the
// opaque colour the content then stands on: the middle colour of what was painted. A style may
// paint more than the palette says (a keyboard focus frame tinted with the highlight), so the
// colour is read from the painting itself.
static QColor paintBackground(QPainter *painter, QStyleOptionViewItem item, const QWidget *widget)
{
    item.text.clear();
    item.icon = QIcon();
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect rect = item.rect;
    const double scale = painter->device()->devicePixelRatioF();
    QImage image(rect.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // What the view paints under the cell (its base, an alternate row's colour), then the cell.
    image.fill(item.palette.color(QPalette::Base));
    {
        QPainter cell(&image);
        cell.translate(-rect.topLeft());
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &item, &cell, widget);
        style->drawControl(QStyle::CE_ItemViewItem, &item, &cell, widget);
    }
    painter->drawImage(rect.topLeft(), image);
    // Every other pixel in both directions is plenty for the middle of a filled cell.
    QList<QColor> pixels;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            pixels.append(image.pixelColor(x, y));
    }
    QColor colour = Contrast::middle(pixels);
    colour.setAlpha(255);
    return colour;
}

void JobTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    const QWidget *widget = option.widget;
    const bool selected = option.state & QStyle::State_Selected;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QColor behind = paintBackground(painter, item, widget);
    if (column != JobTableModel::StatusColumn && column != JobTableModel::NameColumn
        && column != JobTableModel::ScheduleColumn) {
        // One line, in the model's colour made readable on what it stands on; on the selection in
        // the selection's text colour, as every other cell's text, since no tint reads on the
        // highlight without turning nearly black or white.
        const QVariant foreground = index.data(Qt::ForegroundRole);
        const QColor tint = foreground.canConvert<QColor>() ? foreground.value<QColor>() : option.palette.color(QPalette::Text);
        const QColor ink = selected ? option.palette.color(QPalette::HighlightedText)
                                    : Contrast::readable(tint, behind, Tints::requiredContrast(item.font), item.font);
        painter->save();
        painter->setClipRect(option.rect);
        painter->setFont(item.font);
        painter->setPen(ink);
        painter->drawText(textArea(item), int(item.displayAlignment) | Qt::TextSingleLine, shownText(item.text, item));
        painter->restore();
        return;
    }

    const QRect area = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
    const QColor primary = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QFont caption = TextStyles::font(TextStyle::Caption, option.font);
    const QColor secondary =
        selected ? primary : Contrast::readable(Tints::secondary(option.palette), behind, Contrast::textContrast, caption);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setClipRect(option.rect);
    if (column == JobTableModel::StatusColumn) {
        const auto tint = index.data(JobTableModel::TintRole).value<QColor>();
        // On the selection's highlight the tint alone would not read: the chip keeps a light capsule.
        const std::optional<QColor> background =
            selected ? std::optional<QColor>(Tints::faded(option.palette.color(QPalette::Base), 0.9)) : std::nullopt;
        Chip::paint(painter, area, Chip::fontFor(option.font), text, index.data(JobTableModel::SymbolRole).toString(), tint,
                    behind, background);
    } else if (column == JobTableModel::NameColumn) {
        QList<QPair<QString, QFont>> lines{{QFontMetrics(option.font).elidedText(text, Qt::ElideRight, area.width()), option.font}};
        const QString label = index.data(JobTableModel::LabelRole).toString();
        if (!label.isEmpty())
            lines.append({QFontMetrics(caption).elidedText(label, Qt::ElideRight, area.width()), caption});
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
