/*
 * Maps a RowStatus to a word, a symbol name and a tint in three separate switches, which chip()
 * joins into one Chip. A new status needs a case in each of them; without one it gets an empty
 * word, an empty symbol name and the palette's primary colour. accessibleText() is built from
 * text(), so the two cannot drift apart.
 */
#include "Zentrova/browser/StatusPresentation.h"

#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/Tints.h"

#include <QApplication>

using namespace Qt::StringLiterals;

QString StatusPresentation::text(RowStatus status)
{
    switch (status) {
    case RowStatus::Broken: return u"Plist error"_s;
    case RowStatus::Failed: return u"Failed"_s;
    case RowStatus::NotLoaded: return u"Not loaded"_s;
    case RowStatus::Off: return u"Off"_s;
    case RowStatus::Running: return u"Running"_s;
    case RowStatus::Ready: return u"Ready"_s;
    }
    return {};
}

QString StatusPresentation::symbol(RowStatus status)
{
    switch (status) {
    case RowStatus::Broken: return u"xmark.octagon.fill"_s;
    case RowStatus::Failed: return u"exclamationmark.triangle.fill"_s;
    case RowStatus::NotLoaded: return u"circle.dashed"_s;
    case RowStatus::Off: return u"pause.circle"_s;
    case RowStatus::Running: return u"play.circle.fill"_s;
    case RowStatus::Ready: return u"checkmark.circle"_s;
    }
    return {};
}

QColor StatusPresentation::tint(RowStatus status, const QPalette &palette)
{
    // Broken and Failed share red, so only their word and symbol tell them apart. Off is the one
    // status whose colour depends on the palette passed in.
    switch (status) {
    case RowStatus::Broken:
    case RowStatus::Failed: return Tints::red();
    case RowStatus::NotLoaded: return Tints::orange();
    case RowStatus::Off: return Tints::secondary(palette);
    case RowStatus::Running: return Tints::blue();
    case RowStatus::Ready: return Tints::green();
    }
    return Tints::primary(palette);
}

QString StatusPresentation::accessibleText(RowStatus status)
{
    return u"Status: "_s + text(status);
}

Chip *StatusPresentation::chip(RowStatus status, QWidget *parent)
{
    // A chip without a parent has no surroundings to match and takes the application's palette.
    const QPalette palette = parent ? parent->palette() : QApplication::palette();
    auto *chip = new Chip(text(status), symbol(status), tint(status, palette), parent);
    chip->setAccessibleName(accessibleText(status));
    return chip;
}
