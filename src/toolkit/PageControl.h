#pragma once
// Pages with their tabs on the left. OnChange fires when the user picks another page; each page's OnShow
// when it becomes the visible one.
#include "toolkit/Events.h"

#include <QTabWidget>
#include <vector>

namespace tw {

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    // Adds a page and returns it; children of the page are placed at page coordinates.
    QWidget* AddPage(const QString& caption, TNotifyEvent onShow = {});
    // The page's OnShow, for owners whose handlers need controls that exist only after the pages.
    void SetPageOnShow(int index, TNotifyEvent onShow);
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int i) { setCurrentIndex(i); }

    TNotifyEvent OnChange;

private:
    std::vector<TNotifyEvent> FOnShow;
};

} // namespace tw
