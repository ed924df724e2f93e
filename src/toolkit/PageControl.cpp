#include "toolkit/PageControl.h"

#include <QTabBar>

namespace tw {

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabPosition(QTabWidget::West);
    setDocumentMode(false);
    setFocusPolicy(Qt::TabFocus);
    tabBar()->setFocusPolicy(Qt::TabFocus);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < int(FOnShow.size()) && FOnShow[size_t(index)])
            FOnShow[size_t(index)](widget(index));
        if (OnChange)
            OnChange(this);
    });
}

QWidget* TPageControl::AddPage(const QString& caption, TNotifyEvent onShow)
{
    auto* page = new QWidget;
    FOnShow.push_back(std::move(onShow));
    addTab(page, caption);
    return page;
}

} // namespace tw
