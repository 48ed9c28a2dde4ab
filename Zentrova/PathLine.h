#pragma once
/// One file or folder path on one row with a Show in Finder button. The path is plain text in the
/// callout size with monospaced glyphs, selectable, on at most two lines, cut in the middle when
/// it does not fit; it never widens its window. The button shows only the symbol
/// "arrow.up.forward.square", borderless, with the help text "Show in Finder" and the accessible
/// name "Show <last path component> in Finder"; it is disabled while nothing exists at the path
/// (tested when the line is made and at every recheck()) and asks the model's workspace to show
/// the file selected in the file manager.
///
/// Widgets, by object name: "pathText" (QLabel) and "showInFinder" (QToolButton).
///
/// Example: layout->addWidget(new PathLine(model, paths.launchAgents, parent));

#include <QString>
#include <QStringList>
#include <QWidget>

class AppModel;
class QFontMetrics;
class QLabel;
class QToolButton;

class PathLine final : public QWidget
{
    Q_OBJECT
public:
    PathLine(AppModel &model, const QString &path, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }

    /// Tests again whether anything exists at the path, enabling Show in Finder when it does.
    void recheck();

    /// The lines that show `path` within `width` pixels in `metrics`: the whole path on one line
    /// when it fits, else broken into two lines at the character where the first line is full,
    /// else cut in the middle with "…" to fill two lines. An empty path gives no lines.
    static QStringList fit(const QString &path, const QFontMetrics &metrics, int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPath();

    AppModel &m_model;
    QString m_path;
    QLabel *m_text;
    QToolButton *m_reveal;
};
