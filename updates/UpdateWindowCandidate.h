#pragma once
/// One window as the update bar's window rules see it (UpdateBannerLogic::isEligible and
/// pickWindow). UpdateBannerHost::candidate fills it from a real window; tests write it by hand.
///
/// Example: UpdateWindowCandidate{7, true, false, true, true, true, true, false, false, false, true, 1180, 780}
///          is a visible, key and main window with a title bar, 1180 by 780.

#include <QtGlobal>

struct UpdateWindowCandidate {
    qint64 id = 0;               ///< the window's number
    bool isVisible = false;
    bool isMiniaturized = false;
    bool isKey = false;
    bool isMain = false;
    bool canBecomeMain = false;
    bool isNormalLevel = false;
    bool isSheet = false;
    bool isPanel = false;
    bool isUpdaterWindow = false; ///< a window of the software-update framework itself
    bool hasTitleBar = false;
    double width = 0;             ///< the window frame's size
    double height = 0;
    bool operator==(const UpdateWindowCandidate &) const = default;
};
