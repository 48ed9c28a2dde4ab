#pragma once
/// The window "main": the job browser. It is hidden, not destroyed, when closed, so opening it
/// again shows the same model. Its content is a placeholder until the job browser's views land;
/// its menu bar carries the menu baseline (Close Window, the Help item).
///
/// Example: MainWindow window(model); window.show();

#include <QMainWindow>

class AppModel;

class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    /// 1180 × 780 by default, 980 × 640 at least, titled with the product's display name.
    explicit MainWindow(AppModel &model, QWidget *parent = nullptr);

    AppModel &model() const { return m_model; }

private:
    AppModel &m_model;
};
