#pragma once
/// How a job's status is shown wherever it appears (the job table's status column, the detail
/// header): one word, one symbol and one tint per RowStatus, drawn as a Chip.
///
/// Example:
///     auto *chip = StatusPresentation::chip(row.status, parent);  // "Failed", red triangle
///     StatusPresentation::accessibleText(RowStatus::Off);        // "Status: Off"

#include "Zentrova/model/RowStatus.h"

#include <QColor>
#include <QPalette>
#include <QString>

class Chip;
class QWidget;

namespace StatusPresentation {

/// "Plist error", "Failed", "Not loaded", "Off", "Running", "Ready".
QString text(RowStatus status);
/// "xmark.octagon.fill", "exclamationmark.triangle.fill", "circle.dashed", "pause.circle",
/// "play.circle.fill", "checkmark.circle".
QString symbol(RowStatus status);
/// Red, red, orange, the palette's secondary colour, blue, green.
QColor tint(RowStatus status, const QPalette &palette);
/// "Status: " and the word.
QString accessibleText(RowStatus status);

/// The status as a chip; its accessible name is accessibleText().
Chip *chip(RowStatus status, QWidget *parent = nullptr);

} // namespace StatusPresentation
