#pragma once
/// One file or folder path on a line with a Show in Finder button: the path as plain, selectable
/// text in a monospaced callout font, at most two lines, cut in the middle when longer; then a
/// borderless button showing only the symbol "arrow.up.forward.square" (help text "Show in
/// Finder", accessible name "Show <last component> in Finder") that asks the workspace to show
/// the file selected in the file manager. The button is disabled when nothing exists at the path
/// when the line is built; the path stays visible either way.
///
/// Widgets and commands, by object name: "pathText" (SelectableText), "showInFinder" (the QAction,
/// symbol in "symbol") on the button "showInFinderButton".
///
/// Example:
///     auto *line = new PathLine(model, row.entry.path, card);
///     line->showInFinder()->isEnabled();  // whether the file is there

#include <QString>
#include <QWidget>

class AppModel;
class QAction;
class SelectableText;

class PathLine final : public QWidget
{
    Q_OBJECT
public:
    /// `model` gives the workspace and must outlive the line.
    PathLine(AppModel &model, const QString &path, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    QAction *showInFinder() const { return m_showInFinder; }

    /// The path's last component ("report.log" of "/logs/report.log", "logs" of "/logs/"), the
    /// path itself when it has none ("/").
    static QString lastComponent(const QString &path);

private:
    QString m_path;
    SelectableText *m_text;
    QAction *m_showInFinder;
};
