#include "menu_baseline/ProminentButton.h"

#include "menu_baseline/Contrast.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QMap>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <tuple>

// The outline and the rounded corners of the face are left out of its colour.
static const int outlineInset = 3;

// The colours of the face `button`'s style draws for `fill` where its title stands (the middle half
// of its height, outline and corners left out), in every enabled state: a style lightens a hovered
// face and tints the default button's, and draws the face as a gradient.
static QList<QColor> drawnFaces(const QAbstractButton *button, const QColor &fill)
{
    const QSize hint = button->sizeHint();
    const QSize size(qMax(60, hint.width()), qMax(22, hint.height()));
    const bool isTool = qobject_cast<const QToolButton *>(button);
    QList<QColor> faces;
    for (const bool hovered : {false, true}) {
        for (const bool isDefault : {false, !isTool}) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = QRect(QPoint(0, 0), size);
            option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Raised;
            if (hovered)
                option.state |= QStyle::State_MouseOver;
            if (isDefault)
                option.features |= QStyleOptionButton::DefaultButton;
            option.palette.setColor(QPalette::Button, fill);
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                button->style()->drawPrimitive(isTool ? QStyle::PE_PanelButtonTool : QStyle::PE_PanelButtonCommand,
                                               &option, &painter, button);
            }
            const QRect title(outlineInset, size.height() / 4, size.width() - 2 * outlineInset, size.height() / 2);
            for (int y = title.top(); y <= title.bottom(); ++y) {
                for (int x = title.left(); x <= title.right(); ++x)
                    faces.append(image.pixelColor(x, y));
            }
        }
    }
    return faces;
}

static double worstContrast(const QList<QColor> &faces, const QColor &text)
{
    // A gradient repeats each colour along its rows: every colour is judged once.
    QSet<QRgb> colours;
    for (const QColor &face : faces)
        colours.insert(face.rgba());
    double worst = 21;
    for (const QRgb face : colours)
        worst = qMin(worst, Contrast::ratio(QColor::fromRgba(face), text));
    return worst;
}

// The fills found so far: the views build the same buttons again whenever they rebuild (a detail
// header for each selected job), and a search draws the face a few dozen times.
using FillKey = std::tuple<QString, QRgb, QRgb, double, int, int, bool>;
static QMap<FillKey, QColor> &knownFills()
{
    static QMap<FillKey, QColor> fills;
    return fills;
}

static QColor searchFill(const QAbstractButton *button, const QColor &accent, const QColor &text, double ratio);

QColor ProminentButton::fill(const QAbstractButton *button, const QColor &accent, const QColor &text, double ratio)
{
    const QSize hint = button->sizeHint();
    const FillKey key{button->style()->name(), accent.rgba(), text.rgba(), ratio, hint.width(), hint.height(),
                      bool(qobject_cast<const QToolButton *>(button))};
    const auto known = knownFills().constFind(key);
    if (known != knownFills().constEnd())
        return *known;
    const QColor found = searchFill(button, accent, text, ratio);
    knownFills().insert(key, found);
    return found;
}

static QColor searchFill(const QAbstractButton *button, const QColor &accent, const QColor &text, double ratio)
{
    const double target = ratio + Contrast::margin;
    const QList<QColor> accentFaces = drawnFaces(button, accent);
    if (worstContrast(accentFaces, text) >= target)
        return accent;
    // Search the lightness between the accent's and black (or white) for the one nearest the
    // accent whose face reads; hue and saturation stay.
    const bool darken = Contrast::luminance(text) > Contrast::luminance(Contrast::middle(accentFaces));
    const QColor hsl = accent.toHsl();
    const auto at = [&](float lightness) {
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
    };
    const auto reads = [&](float lightness) { return worstContrast(drawnFaces(button, at(lightness)), text) >= target; };
    float near = hsl.lightnessF();
    float far = darken ? 0.0f : 1.0f;
    if (!reads(far))
        return {};
    for (int step = 0; step < 12; ++step) {
        const float between = (near + far) / 2;
        if (reads(between))
            far = between;
        else
            near = between;
    }
    return at(far);
}

void ProminentButton::apply(QAbstractButton *button)
{
    button->setProperty(property, true);
    QPalette palette = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor accent = palette.color(group, QPalette::Highlight);
        QColor text = palette.color(group, QPalette::HighlightedText);
        if (group == QPalette::Inactive && accent == palette.color(QPalette::Active, QPalette::Highlight)
            && text == palette.color(QPalette::Active, QPalette::HighlightedText)) {
            // Most palettes keep the accent when the window is in the background: the same fill.
            palette.setColor(group, QPalette::Button, palette.color(QPalette::Active, QPalette::Button));
            palette.setColor(group, QPalette::ButtonText, palette.color(QPalette::Active, QPalette::ButtonText));
            continue;
        }
        QColor face = fill(button, accent, text, Contrast::textContrast);
        if (!face.isValid()) {
            // No shade of the accent carries this title: the accent stays and the title takes
            // black or white, whichever reads on it.
            face = accent;
            const QColor drawn = Contrast::middle(drawnFaces(button, accent));
            text = Contrast::ratio(drawn, Qt::black) >= Contrast::ratio(drawn, Qt::white) ? QColor(Qt::black)
                                                                                             : QColor(Qt::white);
        }
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    button->setPalette(palette);
}
