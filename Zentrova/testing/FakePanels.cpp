#include "FakePanels.h"

#include <QFileInfo>

std::optional<QString> FakePanels::save(const SavePanelRequest &request)
{
    saves.append(request);
    // As QFileDialog does: a file name without a dot gets the default suffix.
    if (saveAnswer && !request.defaultSuffix.isEmpty() && !QFileInfo(*saveAnswer).fileName().contains(u'.'))
        return *saveAnswer + u'.' + request.defaultSuffix;
    return saveAnswer;
}

QStringList FakePanels::open(const OpenPanelRequest &request)
{
    opens.append(request);
    return openAnswer;
}

void FakePanels::alert(const QString &title, const QString &text)
{
    alerts.append({title, text});
}
