#pragma once
/// Puts the update bar (UpdateBannerView) into a real window and keeps it there while an offer is
/// shown: it follows the window holding the bar when that window closes or is minimised, and gives
/// the bar to the next suitable window that becomes key when it has none. It also turns windows
/// into UpdateWindowCandidate values for the bar's rules, recognises the update framework's own
/// windows and centres them over a given frame while an installation runs. Main thread only.
///
/// Qt has no titlebar accessories, notification centre or window controllers; what stands for them
/// (the window notions themselves are listed in AppWindows.h):
///
/// | Notion                        | Here                                                              |
/// |-------------------------------|-------------------------------------------------------------------|
/// | titlebar accessory, bottom    | a window with a title bar gets a reserved strip at the top of its |
/// |                               | content: in a QMainWindow a fixed tool bar on its own row below   |
/// |                               | the other top tool bars ("UpdateBannerAccessory"); in any other   |
/// |                               | window the bar as a child at the top, with the window's top       |
/// |                               | contents margin grown by the bar's height so its layout moves down |
/// | minimum height in full screen | the strip never gets lower than the bar's height                  |
/// | overlay on the content view   | a window without a title bar gets the bar as a child pinned to    |
/// |                               | the top edge, over the content; a QWidget window always has       |
/// |                               | content, so the "no content view" case cannot arise               |
/// | key-view loop                 | Qt adds the bar's buttons to the window's focus chain itself      |
/// | notification observers        | connections to AppWindows' three signals                         |
/// | the class's defining bundle   | the dynamic property "bundleIdentifier" of the window, or of its  |
/// | (window or window controller) | window controller: the QObject in the window's dynamic property   |
/// |                               | "windowController", when the framework keeps one                  |
///
/// Example:
///     UpdateBannerHost &host = banner.host();
///     host.observe();
///     if (QWidget *window = UpdateBannerHost::pickWindow()) host.attach(window);

#include "updates/UpdateWindowCandidate.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <utility>

class QWidget;
class UpdateBanner;
class UpdateBannerView;

class UpdateBannerHost final : public QObject {
    Q_OBJECT
public:
    /// The bundle identifier by which the update framework's windows are recognised.
    static constexpr const char *updaterBundleIdentifier = "com.orbex42.Zentrova.updater";
    static constexpr const char *bundleIdentifierProperty = "bundleIdentifier";
    static constexpr const char *windowControllerProperty = "windowController";

    /// A host for `banner`'s bar; refers to the banner without owning it. Starts nothing.
    explicit UpdateBannerHost(UpdateBanner &banner, QObject *parent = nullptr);
    ~UpdateBannerHost() override;
    UpdateBannerHost(const UpdateBannerHost &) = delete;
    UpdateBannerHost &operator=(const UpdateBannerHost &) = delete;

    /// Puts a new bar (popover closed) on `window`: as a reserved strip below the title bar and tool
    /// bars when the window has a title bar, else over the top of its content.
    void attach(QWidget *window);
    /// Takes the bar off its window, if any.
    void detach();
    /// Starts following windows (nothing when already following).
    void observe();
    /// detach(), then stops following windows.
    void stopObserving();
    /// With an offer shown and the bar on no window: puts it on pickWindow()'s window, if any.
    void reattachIfNeeded();

    /// The window holding the bar, or nullptr.
    QWidget *window() const;
    /// The bar on show, or nullptr.
    UpdateBannerView *view() const;
    /// True between observe() and stopObserving().
    bool isObserving() const;

    /// The window the bar's rules choose among the application's windows, or nullptr.
    static QWidget *pickWindow();
    /// The application's windows, front to back, each with its candidate.
    static QList<std::pair<QWidget *, UpdateWindowCandidate>> candidates();
    /// `window` as the bar's rules see it.
    static UpdateWindowCandidate candidate(QWidget *window);
    /// The window, or its window controller, belongs to the update framework.
    static bool isUpdaterWindow(const QWidget *window);
    /// Moves every visible window of the update framework, without resizing it, so that its centre
    /// lies on `frame`'s centre, at whole coordinates (halves away from zero).
    static void centerUpdaterWindows(const QRectF &frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowLeft(QWidget *window);
    void placeOnTop(QWidget *bar);

    UpdateBanner &m_banner;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_accessory;    ///< the tool bar, or the bar itself in a reserved strip
    int m_reservedTop = 0;            ///< the top contents margin a reserved strip added
    int m_grownBy = 0;                ///< the height a fixed-size window grew by for the strip
    QPointer<QWidget> m_overlay;      ///< the bar laid over the content
    QPointer<UpdateBannerView> m_view;
    QList<QMetaObject::Connection> m_observers;
};
