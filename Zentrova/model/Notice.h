#pragma once
/// The notice bar's one-line message: the whole text, and whether it reports a failure.
///
/// Example: model.setNotice(Notice{u"Started “Backup”."_s, false});

#include <QString>

struct Notice {
    QString text;
    bool isError = false;
    bool operator==(const Notice &) const = default;
};
