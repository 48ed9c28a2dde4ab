#pragma once
/// The window "main": the job browser (MainView) with its tool bar. It is hidden, not destroyed,
/// when closed, so opening it again shows the same model; its menu bar carries the menu baseline
/// (Close Window, the Help item).
///
/// The views of other parts of the window plug into view(): the job detail with
/// view()->setDetailView(), the tool panes with view()->setToolPane(), the sheets with
/// view()->setEditorSheet() and view()->setImportSheet(), all from this window's constructor.
/// The sheets are the task editor (TaskEditor) and the import review (ImportView).
///
/// Example: MainWindow window(model); window.show();

#include <QMainWindow>

class AppModel;
class MainView;

class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    /// 1180 × 780 by default, 980 × 640 at least, titled with the product's display name.
    explicit MainWindow(AppModel &model, QWidget *parent = nullptr);

    AppModel &model() const { return m_model; }
    MainView *view() const { return m_view; }

private:
    AppModel &m_model;
    MainView *m_view;
};
