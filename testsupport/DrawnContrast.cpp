#include "DrawnContrast.h"

#include "menu_baseline/Contrast.h"

#include <QCoreApplication>
#include <QWidget>

DrawnContrast::Reading DrawnContrast::measure(const QImage &image, const QRect &area)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRect inside = area.intersected(pixels.rect());
    QList<QColor> all;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            all.append(pixels.pixelColor(x, y));
    }
    Reading reading;
    if (all.isEmpty())
        return reading;
    // Text covers less of its area than what it stands on, so the middle of everything is a face
    // pixel; pixels clearly apart from it are text, and the face is the middle of the rest.
    const QColor first = Contrast::middle(all);
    QList<QColor> face;
    QList<QColor> text;
    for (const QColor &pixel : all)
        (Contrast::ratio(pixel, first) >= textThreshold ? text : face).append(pixel);
    reading.face = Contrast::middle(face);
    reading.facePixels = int(face.size());
    reading.textPixels = int(text.size());
    for (const QColor &pixel : text) {
        const double ratio = Contrast::ratio(pixel, reading.face);
        if (ratio > reading.ratio) {
            reading.ratio = ratio;
            reading.text = pixel;
        }
    }
    return reading;
}

DrawnContrast::Reading DrawnContrast::ofWidget(QWidget *widget, const QRect &area)
{
    // What the user sees once the pending layout has run.
    QCoreApplication::sendPostedEvents();
    if (!widget->isVisible())
        return {};
    // The whole window, so what the widget stands on (a parent's translucent fill) is in the picture.
    QWidget *window = widget->window();
    const QImage image = window->grab().toImage();
    const double scale = image.devicePixelRatio();
    const QRect wanted = (area.isEmpty() ? widget->rect() : area).translated(widget->mapTo(window, QPoint(0, 0)));
    const QRect scaled(qRound(wanted.left() * scale), qRound(wanted.top() * scale), qRound(wanted.width() * scale),
                       qRound(wanted.height() * scale));
    return measure(image, scaled);
}

DrawnContrast::Reading DrawnContrast::ofButton(QWidget *button)
{
    QCoreApplication::sendPostedEvents();
    return ofWidget(button, button->rect().adjusted(3, 3, -3, -3));
}

void DrawnContrast::PrintTo(const Reading &reading, std::ostream *out)
{
    *out << reading;
}

std::ostream &DrawnContrast::operator<<(std::ostream &out, const Reading &reading)
{
    return out << "text " << reading.text.name().toStdString() << " on face " << reading.face.name().toStdString()
               << ": " << reading.ratio << ":1 (" << reading.textPixels << " text pixels, " << reading.facePixels
               << " face pixels)";
}
