#pragma once
/// The look of one row of the More Mac Apps list: a 36 x 36 tile with the symbol in white on a
/// gradient of the tint, the name over the detail line, and the "opens elsewhere" arrow in the
/// accent colour. It takes no input itself: the button that holds it (MoreAppsLinkButton) does.
/// Texts are shown as plain text. The tile is the child "tile" and carries the shown symbol in
/// its "symbol" property and the colour in its "tint" property.
///
/// Example: new MoreAppsRow(entry, u"es"_s, parent)  // the Spanish name and detail where the entry has them

#include "MoreAppsEntry.h"

#include <QColor>
#include <QString>
#include <QWidget>

class MoreAppsRow final : public QWidget
{
    Q_OBJECT

public:
    /// The row of a feed entry with its texts in `language`.
    MoreAppsRow(const MoreAppsEntry &entry, const QString &language, QWidget *parent = nullptr);

    /// A row of the same look for anything else; an empty `detail` leaves out the detail line.
    MoreAppsRow(const QString &symbol, const QColor &tint, const QString &name, const QString &detail,
                QWidget *parent = nullptr);

    /// The platform's standard colour for "red", "orange", "yellow", "green", "mint", "teal",
    /// "cyan", "indigo", "purple", "pink", "brown" and "gray"; the standard blue for any other name.
    static QColor tintColor(const QString &name);
};
