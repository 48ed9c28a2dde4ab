#pragma once
/// The window "main": the job browser (MainView) with its tool bar. It is hidden, not destroyed,
/// when closed, so opening it again shows the same model; its menu bar carries the menu baseline
/// (Close Window, the Help item).
///
/// Its frame, the sidebar's width and the split between the job table and the detail are kept in
/// the application's settings (AppServices::settingsFile, AppSettings::mainWindowState) each time
/// the window closes, and put back by restoreFrame() within bounds, whatever the file says: the
/// frame moved and shrunk into the available area of its screen (restoredFrame()), the sidebar
/// from its least width to a third of the window's, the split as kept (each part keeps its least
/// height). Nothing else of the splits (their direction, their handles) is kept. With no frame
/// kept (the first start) restoreFrame() fits the default size into the screen's available area,
/// centred there.
///
/// The views of other parts of the window plug into view(): the job detail with
/// view()->setDetailView(), the tool panes with view()->setToolPane(), the sheets with
/// view()->setEditorSheet() and view()->setImportSheet(), all from this window's constructor.
/// The sheets are the task editor (TaskEditor) and the import review (ImportView).
///
/// Example: MainWindow window(model); window.restoreFrame(); window.show();

#include <QMainWindow>

#include <optional>

class AppModel;
class MainView;

class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1180, 780};
    static constexpr QSize leastSize{980, 640};

    /// 1180 × 780 by default, 980 × 640 at least, titled with the product's display name.
    explicit MainWindow(AppModel &model, QWidget *parent = nullptr);

    AppModel &model() const { return m_model; }
    MainView *view() const { return m_view; }

    /// Puts back the frame and the splits kept in the settings, within the bounds above; with no
    /// frame kept, fits the window into its screen's available area. Call before the window is
    /// first shown.
    void restoreFrame();
    /// Writes the frame and the splits to the settings.
    void saveFrame() const;

    /// The size of the window's content at the first start on a screen whose available area is
    /// `available`: the default size, made smaller where the area and a frame around it need.
    static QSize fittedSize(const QSize &available);
    /// Where the window's content goes on a screen whose available area is `available`, for the
    /// content frame `kept` from an earlier session: made at least the least size (or the fitted
    /// size, where that is smaller) and at most what the area holds with a frame around it, then
    /// moved as little as needed to lie inside. With none kept, the first start's: the fitted size,
    /// centred.
    static QRect restoredFrame(const std::optional<QRect> &kept, const QRect &available);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppModel &m_model;
    MainView *m_view;
};
