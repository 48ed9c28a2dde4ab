#include "Screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <cstdio>

QString Screenshot::folder()
{
    return qEnvironmentVariable("PELLIMORE_SHOTS_DIR");
}

QImage Screenshot::take(QWidget *widget, const QString &name)
{
    if (!widget->isVisible()) {
        widget->show();
        (void)QTest::qWaitForWindowExposed(widget);
    }
    // Layouts settle through posted events, nested ones whose heights follow their widths over
    // several rounds; run them so the picture shows the final geometry.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const QImage image = widget->grab().toImage();
    const QString dir = folder();
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
        if (!image.save(path, "PNG"))
            std::fprintf(stderr, "Could not save the screenshot %s\n", qPrintable(path));
    }
    return image;
}
