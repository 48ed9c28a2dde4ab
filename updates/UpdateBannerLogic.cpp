#include "updates/UpdateBannerLogic.h"

#include "text/Text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

UpdateBannerRoute UpdateBannerLogic::route(bool userInitiated, bool critical, bool informationOnly, bool bannerEnabled,
                                           bool hasWindow)
{
    if (userInitiated || critical || informationOnly || !bannerEnabled || !hasWindow)
        return UpdateBannerRoute::Standard;
    return UpdateBannerRoute::Banner;
}

bool UpdateBannerLogic::isEligible(const UpdateWindowCandidate &candidate)
{
    return candidate.isVisible && !candidate.isMiniaturized && (candidate.isMain || candidate.canBecomeMain)
        && candidate.isNormalLevel && !candidate.isSheet && !candidate.isPanel && !candidate.isUpdaterWindow
        && candidate.width >= minWindowWidth && candidate.height >= minWindowHeight;
}

std::optional<qint64> UpdateBannerLogic::pickWindow(const QList<UpdateWindowCandidate> &frontToBack)
{
    const UpdateWindowCandidate *firstMain = nullptr;
    const UpdateWindowCandidate *first = nullptr;
    for (const UpdateWindowCandidate &candidate : frontToBack) {
        if (!isEligible(candidate))
            continue;
        if (candidate.isKey)
            return candidate.id;
        if (!firstMain && candidate.isMain)
            firstMain = &candidate;
        if (!first)
            first = &candidate;
    }
    if (firstMain)
        return firstMain->id;
    if (first)
        return first->id;
    return std::nullopt;
}

QList<UpdateBannerAction> UpdateBannerLogic::actions(UpdateBannerStage stage, bool hasNotes)
{
    QList<UpdateBannerAction> buttons;
    if (hasNotes)
        buttons.append(UpdateBannerAction::WhatsNew);
    // Once installing has begun, skipping the version no longer means anything.
    if (stage != UpdateBannerStage::Installing)
        buttons.append(UpdateBannerAction::Skip);
    buttons.append(UpdateBannerAction::Later);
    buttons.append(UpdateBannerAction::Install);
    return buttons;
}

UpdateBannerPlacement UpdateBannerLogic::placement(bool hasTitleBar)
{
    return hasTitleBar ? UpdateBannerPlacement::TitlebarAccessory : UpdateBannerPlacement::Overlay;
}

std::optional<QString> UpdateBannerLogic::badgeToSet(const std::optional<QString> &current, const QString &ours)
{
    if (!current || current->isEmpty() || *current == ours)
        return ours;
    return std::nullopt;
}

bool UpdateBannerLogic::mayClearBadge(const std::optional<QString> &current, const QString &ours, bool weSetIt)
{
    return current && weSetIt && *current == ours;
}

QString UpdateBannerLogic::notesText(const std::optional<QString> &description, const std::optional<QString> &format)
{
    if (!description || description->isEmpty())
        return QString();
    if (format && format->toLower() != u"html")
        return description->trimmed();

    // Built once: the patterns are fixed and a QRegularExpression is safe to share for matching.
    static const QList<std::pair<QRegularExpression, QString>> replacements = {
        {QRegularExpression(u"(?i)<!\\[CDATA\\[|\\]\\]>"_s), QString()},
        {QRegularExpression(u"(?is)<(script|style)[^>]*>.*?</\\1>"_s), QString()},
        {QRegularExpression(u"(?i)<li[^>]*>"_s), u"\n\u2022 "_s},
        {QRegularExpression(u"(?i)<br\\s*/?>"_s), u"\n"_s},
        {QRegularExpression(u"(?i)</(p|li|ul|ol|h[1-6]|div)>"_s), u"\n"_s},
        {QRegularExpression(u"(?i)<(p|h[1-6]|div)[^>]*>"_s), u"\n"_s},
        {QRegularExpression(u"<[^>]+>"_s), QString()},
    };
    static const QRegularExpression blanks(u"[ \\t\\x{00A0}]+"_s);

    QString text = *description;
    for (const auto &[pattern, replacement] : replacements)
        text.replace(pattern, replacement); // no replacement holds a back-reference
    text = decodeEntities(text);
    // Notes written on Windows end their lines with CR LF; a lone CR would otherwise survive as a
    // line of its own.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');

    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        const QString cleaned = Text::trimSpacesAndTabs(QString(line).replace(blanks, u" "_s));
        if (!cleaned.isEmpty())
            lines.append(cleaned);
    }
    return lines.join(u'\n');
}

QString UpdateBannerLogic::decodeEntities(const QString &text)
{
    static const std::pair<QString, QString> named[] = {
        {u"&quot;"_s, u"\""_s},        {u"&apos;"_s, u"'"_s},        {u"&#39;"_s, u"'"_s},
        {u"&lt;"_s, u"<"_s},           {u"&gt;"_s, u">"_s},          {u"&nbsp;"_s, u" "_s},
        {u"&ndash;"_s, u"\u2013"_s},   {u"&mdash;"_s, u"\u2014"_s},  {u"&hellip;"_s, u"\u2026"_s},
        {u"&rsquo;"_s, u"\u2019"_s},   {u"&lsquo;"_s, u"\u2018"_s},  {u"&rdquo;"_s, u"\u201D"_s},
        {u"&ldquo;"_s, u"\u201C"_s},
    };
    static const QRegularExpression numeric(u"&#(x?)([0-9A-Fa-f]+);"_s);

    QString decoded = text;
    for (const auto &[reference, character] : named)
        decoded.replace(reference, character);

    QString rebuilt;
    qsizetype copied = 0;
    for (auto it = numeric.globalMatch(decoded); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        rebuilt += QStringView(decoded).mid(copied, match.capturedStart() - copied);
        bool ok = false;
        const uint value = match.captured(2).toUInt(&ok, match.captured(1) == u"x" ? 16 : 10);
        const bool isScalar = ok && value < 0x110000 && (value < 0xD800 || value > 0xDFFF);
        if (isScalar) {
            const char32_t scalar = value;
            rebuilt += QString::fromUcs4(&scalar, 1);
        } else {
            rebuilt += match.captured(0);
        }
        copied = match.capturedEnd();
    }
    rebuilt += QStringView(decoded).mid(copied);

    rebuilt.replace(u"&amp;"_s, u"&"_s);
    return rebuilt;
}
