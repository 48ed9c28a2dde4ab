#pragma once
/// Pictures of widgets for a reviewer who has no display: each view test renders its widget with
/// fixture data and calls Screenshot::take, which always gives the rendered image (so the test can
/// check it) and, when the environment variable PELLIMORE_SHOTS_DIR names a folder, also saves it
/// there as "<name>.png". Every view adds its own shots in its own test file; names only need to
/// be unique across the project, so prefix them with the view ("main-window", "help-window").
///
/// Example:
///     MainWindow window(model);
///     const QImage shot = Screenshot::take(&window, u"main-window"_s);
///     EXPECT_EQ(shot.size(), QSize(1180, 780));

#include <QImage>
#include <QString>

class QWidget;

namespace Screenshot {

/// The folder named by PELLIMORE_SHOTS_DIR, or empty when it is not set.
QString folder();

/// Shows the widget (offscreen in tests) when it is hidden, lets pending layout and paint events
/// run, and renders it. When folder() is set, saves the image as folder()/name + ".png", creating
/// the folder first; a failure to save fails no test but is printed. The widget is left shown.
QImage take(QWidget *widget, const QString &name);

} // namespace Screenshot
