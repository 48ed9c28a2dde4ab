/*
 * Makes the labels, texts, symbols, buttons and stacks that detail views are composed of, and
 * takes such widgets away again. What the factories return belongs to the parent passed in, so
 * callers keep plain pointers. An action comes before its button, since button() reads the
 * action's name and icon. retire() and retireAll() clear widgets out before a view is filled anew.
 */
#include "Zentrova/detail/DetailParts.h"

#include "menu_baseline/Titles.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QFontDatabase>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ElidedLabel *DetailParts::label(const QString &text, TextStyle style, QWidget *parent, std::optional<QColor> color,
                                int lines, std::optional<QFont::Weight> weight)
{
    auto *label = new ElidedLabel(text, parent);
    label->setFont(TextStyles::font(style, label->font(), weight));
    label->setMaximumLines(lines);
    // Without a colour the label keeps the one its palette gives it.
    if (color)
        Tints::paintText(label, *color);
    return label;
}

SelectableText *DetailParts::selectable(const QString &text, TextStyle style, QWidget *parent, bool monospaced,
                                        std::optional<QColor> color, int lines)
{
    auto *box = new SelectableText(text, parent);
    box->setFont(monospaced ? DetailParts::monospaced(style, box->font()) : TextStyles::font(style, box->font()));
    box->setMaximumLines(lines);
    if (color)
        Tints::paintText(box, *color);
    return box;
}

// Takes only the size from the text style; family and weight are those of the system's fixed-width
// font.
QFont DetailParts::monospaced(TextStyle style, const QFont &body)
{
    const QFont sized = TextStyles::font(style, body);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A QFont is sized either in points or in pixels, and pointSizeF() is -1 for the second kind,
    // so the size is carried over in the unit it was set in.
    if (sized.pointSizeF() > 0)
        font.setPointSizeF(sized.pointSizeF());
    else
        font.setPixelSize(sized.pixelSize());
    return font;
}

QLabel *DetailParts::symbol(const QString &name, int size, const QColor &tint, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    // Drawn at the label's pixel density, while the fixed size below stays in logical pixels.
    icon->setPixmap(Tints::symbolPixmap(name, size, tint, icon->devicePixelRatioF()));
    icon->setProperty(Symbols::property, name);
    icon->setFixedSize(size, size);
    // Decoration: the texts beside it say the same.
    icon->setAccessibleName(QString());
    return icon;
}

QToolButton *DetailParts::button(QAction *action, QWidget *parent, bool borderless)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    // The icon is looked at once, here, so an action has to have its symbol before its button is
    // made.
    button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(borderless);
    // The action "applyFix" gives a button named "applyFixButton".
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    return button;
}

QAction *DetailParts::action(const QString &name, const QString &text, const std::optional<QString> &symbol,
                             QWidget *parent)
{
    auto *action = new QAction(Titles::literal(text), parent);
    action->setObjectName(name);
    if (symbol)
        Symbols::apply(action, *symbol);
    return action;
}

QWidget *DetailParts::stack(int spacing, QWidget *parent, QVBoxLayout **layout)
{
    auto *widget = new QWidget(parent);
    auto *stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A caller that does not need the layout can pass null.
    if (layout)
        *layout = stack;
    return widget;
}

void DetailParts::retire(QWidget *widget)
{
    if (!widget)
        return;
    // Hidden and detached at once, so the old widget is no longer seen or found under its parent.
    // The deletion waits for the event loop, because the call may come from a signal of this very
    // widget, such as a click on its button.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void DetailParts::retireAll(QLayout *layout)
{
    // takeAt() hands over the item and moves the rest up, so index 0 is right until the layout is
    // empty. Deleting an item does not delete its widget, hence retire() first; for a spacer
    // widget() is null, which retire() accepts.
    while (QLayoutItem *item = layout->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
}
