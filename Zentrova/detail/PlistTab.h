#pragma once
/// The detail's Plist tab: the plist's path with Show in Finder and a Copy button, the plist text
/// (the loaded detail's text when it belongs to the row, else empty) as plain, selectable,
/// monospaced text, and, for every job not made in the program, the note that the program shows
/// the plist but doesn't edit it.
///
/// Widgets and commands, by object name: "plistTab"; "pathLine" (PathLine); "copyPlist" (QAction)
/// on "copyPlistButton"; "plistText" (SelectableText); "readOnlyNote" (ElidedLabel).
///
/// Example: auto *tab = new PlistTab(model, *model.selectedRow(), parent);

#include "Zentrova/model/JobRow.h"

#include <QWidget>

class AppModel;
class QAction;

class PlistTab final : public QWidget
{
    Q_OBJECT
public:
    /// `model` must outlive the tab.
    PlistTab(AppModel &model, const JobRow &row, QWidget *parent = nullptr);

    /// The text the tab shows, and Copy puts on the clipboard.
    const QString &plistText() const { return m_text; }

private:
    QString m_text;
};
