#include "FakePanels.h"

std::optional<QString> FakePanels::save(const SavePanelRequest &request)
{
    saves.append(request);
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
